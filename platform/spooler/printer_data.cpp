// Printer data values kept per printer under the state directory, written whole by atomic rename.
#include "platform/spooler/printer_data.h"

#include <sys/stat.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/spooler/port_requests.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/state_file.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace spooler {
namespace {

// Keeps typed printer values in one text file shared by processes, with a parsed copy in memory
// that is renewed when the file's stamp changes. Reads work on a copy from load(). Writes go
// through change(), which either rewrites the file under the lock file or, when the calling thread
// has a batch open on that printer, queues the operation. Ending the batch applies the queue to
// one map and saves it once. A value missing from the plain key is finally asked of the port's
// monitor.
struct Value {
    std::u16string key;   // the printer's key it lies under, empty for "PrinterDriverData"
    std::u16string name;  // as first written
    DWORD type = 0;
    std::vector<BYTE> data;
};

using ValueMap = std::map<std::u16string, Value>;          // by map_key()
using PrinterMap = std::map<std::u16string, ValueMap>;    // by lower-case printer name

// One pending change. For a removal only the key and name of the value count.
struct Op {
    bool remove = false;
    Value value;
};

// Writes held back for one printer. Only the owner thread may add to it or end it, and lock_fd is
// held from begin to end so that other processes cannot write in between.
struct Batch {
    std::thread::id owner;
    int lock_fd = -1;
    std::vector<Op> ops;
};

// Shared by the threads of this process and guarded by lock. There is at most one batch per
// printer, whichever handles are used, because batches go by the printer's name.
struct State {
    std::mutex lock;
    std::condition_variable released;
    std::map<std::u16string, Batch> batches;  // by lower-case printer name
    int fail_countdown = 0;
    bool administrator = true;
};

State& state()
{
    // Never freed, so a thread still running while the process exits does not meet a destroyed
    // mutex.
    static State* s = new State;
    return *s;
}

// Folds only A to Z and leaves other letters as they are. The file's printer names and the map
// keys depend on this, so a different folding would miss stored entries.
std::u16string lower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

// Values of "PrinterDriverData" go by their lower-case name; those of another key by the
// key and the name, apart so that no value name can stand for a key.
std::u16string map_key(const std::u16string& key, const std::u16string& name)
{
    // Key "DsDriver" with name "Color" gives "dsdriver", the character 1, then "color"; with an
    // empty key it is just "color".
    return key.empty() ? lower(name) : lower(key) + u'\x01' + lower(name);
}

// The key a caller names, as stored: "PrinterDriverData" is the key of the plain functions.
std::u16string stored_key(const std::u16string& key)
{
    return lower(key) == u"printerdriverdata" ? std::u16string() : key;
}

std::string data_file()
{
    return win32::state_directory() + "/printer_data.txt";
}

// Four digits per UTF-16 unit, so "Ab" becomes "00410062" and spaces or line ends in a name cannot
// break up the line. Empty text becomes "-", since an empty field would vanish when the line is
// split at blanks.
std::string hex(const std::u16string& text)
{
    std::string out;
    char cell[5];
    for (char16_t c : text) {
        std::snprintf(cell, sizeof cell, "%04x", static_cast<unsigned>(c));
        out += cell;
    }
    return out.empty() ? "-" : out;
}

std::string hex(const std::vector<BYTE>& bytes)
{
    std::string out;
    char cell[3];
    for (BYTE b : bytes) {
        std::snprintf(cell, sizeof cell, "%02x", b);
        out += cell;
    }
    return out.empty() ? "-" : out;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads width digits per number: with width 2, "1f" gives 1 * 16 + 15 = 31. Fails on a length that
// is not a multiple of width or on a character that is no hex digit; out may then hold part of the
// result.
bool unhex(const std::string& text, std::size_t width, std::vector<unsigned>& out)
{
    out.clear();
    if (text == "-")
        return true;
    if (text.size() % width)
        return false;
    out.reserve(text.size() / width);
    for (std::size_t i = 0; i < text.size(); i += width) {
        unsigned value = 0;
        for (std::size_t k = 0; k < width; ++k) {
            const int digit = hex_digit(text[i + k]);
            if (digit < 0)
                return false;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        out.push_back(value);
    }
    return true;
}

// What tells one version of the data file from another: a replaced file is a new file.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modified_ns = 0;
    bool operator==(const FileStamp& other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
               modified_ns == other.modified_ns;
    }
};

FileStamp stamp_of(const std::string& path)
{
    struct stat st {};
    FileStamp stamp;
    // A missing file keeps the default stamp, so two looks at a missing file compare equal and
    // cause no new parse.
    if (::stat(path.c_str(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return stamp;
}

// The values as last read or written by this process, and the file they came from; every
// reader asks for them, so they are parsed again only when the file changed.
struct LoadedData {
    std::mutex lock;
    std::string path;
    FileStamp stamp;
    PrinterMap printers;
};

LoadedData& loaded()
{
    static LoadedData* data = new LoadedData;
    return *data;
}

// One line per value: printer, value name, type, data, and the key when it is not
// "PrinterDriverData"; a damaged line is skipped.
PrinterMap parse(const std::string& path)
{
    PrinterMap printers;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string printer, name, type, data, key;
        if (!(fields >> printer >> name >> type >> data))
            continue;
        // The key may be absent, so failing to read it does not make the line damaged; it then
        // counts as "-", the empty key.
        fields >> key;
        std::vector<unsigned> p, n, d, k;
        if (!unhex(printer, 4, p) || !unhex(name, 4, n) || !unhex(data, 2, d) || !unhex(key.empty() ? "-" : key, 4, k))
            continue;
        Value v;
        v.key.assign(k.begin(), k.end());
        v.name.assign(n.begin(), n.end());
        v.type = static_cast<DWORD>(std::strtoul(type.c_str(), nullptr, 10));
        v.data.assign(d.begin(), d.end());
        std::u16string printer_name(p.begin(), p.end());
        // When two lines give the same printer, key and name, the later one wins.
        printers[lower(printer_name)][map_key(v.key, v.name)] = v;
    }
    return printers;
}

// Returns a copy, so callers may change it freely; a change that is not saved leaves the shared
// values as they were.
PrinterMap load()
{
    const std::string path = data_file();
    LoadedData& data = loaded();
    std::lock_guard<std::mutex> guard(data.lock);
    // Taken before the parse: if the file is replaced in between, the older stamp no longer
    // matches and the next load reads it again.
    const FileStamp stamp = stamp_of(path);
    if (path != data.path || !(stamp == data.stamp)) {
        data.printers = parse(path);
        data.path = path;
        data.stamp = stamp;
    }
    return data.printers;
}

// Replaced whole, so a reader sees all or nothing.
bool save(const PrinterMap& printers)
{
    win32::make_directories(win32::state_directory());
    std::ostringstream out;
    for (const auto& [printer, values] : printers)
        for (const auto& [key, v] : values) {
            out << hex(printer) << ' ' << hex(v.name) << ' ' << v.type << ' ' << hex(v.data);
            if (!v.key.empty())
                out << ' ' << hex(v.key);
            out << '\n';
        }
    const std::string path = data_file();
    if (!state_file_replace(path, out.str()))
        return false;
    // Reached only after the file was replaced, so a failed write keeps the old values in memory
    // too. The new stamp spares the next load a parse.
    LoadedData& data = loaded();
    std::lock_guard<std::mutex> guard(data.lock);
    data.printers = printers;
    data.path = path;
    data.stamp = stamp_of(path);
    return true;
}

// The lock between processes: a lock file beside the data.
int lock_file()
{
    win32::make_directories(win32::state_directory());
    return state_lock_take(win32::state_directory() + "/printer_data.lock");
}

void unlock_file(int fd)
{
    state_lock_give(fd);
}

// Removing a value that is not there does nothing, and a write replaces type, data and the
// spelling of the name together.
void apply(ValueMap& values, const Op& op)
{
    if (op.remove)
        values.erase(map_key(op.value.key, op.value.name));
    else
        values[map_key(op.value.key, op.value.name)] = op.value;
}

bool printer_of(HANDLE handle, PrinterHandle* out)
{
    std::optional<PrinterHandle> record = printer_handle_lookup(handle);
    if (!record || record->kind != PrinterHandleKind::printer)
        return false;
    *out = *record;
    return true;
}

// Writes one change now, or holds it in this thread's batch. Waits for another thread's batch.
DWORD change(HANDLE handle, const Op& op)
{
    PrinterHandle printer;
    if (!printer_of(handle, &printer))
        return ERROR_INVALID_HANDLE;
    // Checked before the batch is looked up, so a held operation has already passed the access
    // test.
    if (!(printer.access & PRINTER_ACCESS_ADMINISTER))
        return ERROR_ACCESS_DENIED;
    State& s = state();
    std::unique_lock<std::mutex> guard(s.lock);
    std::u16string key = lower(printer.name);
    // Looks again after each wait, since a wake-up may be for another printer's batch or for none,
    // and another thread may have begun a new one.
    for (;;) {
        auto it = s.batches.find(key);
        if (it == s.batches.end())
            break;
        // The owner must not wait for its own batch, which only it can end. Success here means
        // held, not stored, and a delete is not checked for existence.
        if (it->second.owner == std::this_thread::get_id()) {
            it->second.ops.push_back(op);
            return ERROR_SUCCESS;
        }
        s.released.wait(guard);
    }
    // A failed write says why (ERROR_DISK_FULL, ERROR_ACCESS_DENIED) and keeps the old values.
    int fd = lock_file();
    if (fd < 0)
        return GetLastError();
    // Loaded only once the lock file is held, so that the map includes what other processes wrote
    // while this one waited.
    PrinterMap printers = load();
    bool exists = printers[key].count(map_key(op.value.key, op.value.name)) != 0;
    DWORD result = ERROR_SUCCESS;
    // Deleting a missing value writes nothing.
    if (op.remove && !exists) {
        result = ERROR_FILE_NOT_FOUND;
    } else {
        apply(printers[key], op);
        if (!save(printers))
            result = GetLastError();
    }
    // The error is already in result, so releasing the lock cannot change what the caller gets.
    unlock_file(fd);
    return result;
}

}  // namespace

void set_user_is_administrator(bool administrator)
{
    std::lock_guard<std::mutex> guard(state().lock);
    state().administrator = administrator;
}

// Without administrator rights only the PRINTER_ACCESS_USE bit (0x8) may be asked for: 0x8 leaves
// 0 after the mask and passes, while 0xC leaves 0x4 and is refused.
bool access_granted(DWORD desired_access)
{
    std::lock_guard<std::mutex> guard(state().lock);
    return state().administrator || (desired_access & ~DWORD{PRINTER_ACCESS_USE}) == 0;
}

void printer_data_fail_write(int n)
{
    std::lock_guard<std::mutex> guard(state().lock);
    state().fail_countdown = n;
}

bool printer_data_begin(HANDLE handle)
{
    PrinterHandle printer;
    if (!printer_of(handle, &printer))
        return false;
    State& s = state();
    std::unique_lock<std::mutex> guard(s.lock);
    std::u16string key = lower(printer.name);
    for (;;) {
        auto it = s.batches.find(key);
        if (it == s.batches.end())
            break;
        // A nested begin fails at once; waiting would block the thread on itself.
        if (it->second.owner == std::this_thread::get_id())
            return false;
        s.released.wait(guard);
    }
    Batch batch;
    batch.owner = std::this_thread::get_id();
    batch.lock_fd = lock_file();
    if (batch.lock_fd < 0)
        return false;
    s.batches[key] = std::move(batch);
    return true;
}

// Returns true only when the values were stored: dropping a batch gives false although it ended
// properly. A failed save also ends the batch, and its operations are gone.
bool printer_data_end(HANDLE handle, bool commit)
{
    PrinterHandle printer;
    if (!printer_of(handle, &printer))
        return false;
    State& s = state();
    std::unique_lock<std::mutex> guard(s.lock);
    auto it = s.batches.find(lower(printer.name));
    if (it == s.batches.end() || it->second.owner != std::this_thread::get_id())
        return false;
    bool done = true;
    if (commit) {
        PrinterMap printers = load();
        ValueMap& values = printers[it->first];
        // Applied in the order they were made, so the last write to a value wins, and one save
        // then stores the whole group.
        for (const Op& op : it->second.ops)
            apply(values, op);
        done = save(printers);
    }
    // Released before the erase, because the descriptor lives in the batch.
    unlock_file(it->second.lock_fd);
    s.batches.erase(it);
    // All waiters are woken, as threads waiting for different printers share this one condition.
    s.released.notify_all();
    return done && commit;
}

}  // namespace spooler

using namespace spooler;

namespace {

// Reads stored values only: writes held in a batch do not show, even to the thread that made them.
// When the value is missing, the output arguments are left untouched, which the port request that
// may follow relies on.
DWORD get_value(HANDLE hPrinter, const std::u16string& key, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                DWORD nSize, LPDWORD pcbNeeded)
{
    PrinterHandle printer;
    if (!printer_of(hPrinter, &printer))
        return ERROR_INVALID_HANDLE;
    if (!pValueName || !pcbNeeded)
        return ERROR_INVALID_PARAMETER;
    PrinterMap printers = load();
    const ValueMap& values = printers[lower(printer.name)];
    auto it = values.find(map_key(key, pValueName));
    if (it == values.end())
        return ERROR_FILE_NOT_FOUND;
    const Value& v = it->second;
    *pcbNeeded = static_cast<DWORD>(v.data.size());
    // Size and type are given before the buffer is checked, so a caller can ask first and allocate
    // after. A value of 6 bytes with nSize 4 sets *pcbNeeded to 6 and returns ERROR_MORE_DATA.
    if (pType)
        *pType = v.type;
    if (nSize < v.data.size() || (!pData && !v.data.empty()))
        return ERROR_MORE_DATA;
    if (!v.data.empty())
        std::memcpy(pData, v.data.data(), v.data.size());
    return ERROR_SUCCESS;
}

DWORD set_value(HANDLE hPrinter, const std::u16string& key, LPCWSTR pValueName, DWORD Type, const BYTE* pData,
                DWORD cbData)
{
    // A null pData is accepted with cbData 0 and stores an empty value.
    if (!pValueName || (!pData && cbData))
        return ERROR_INVALID_PARAMETER;
    {
        State& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        // With a countdown of 3, two writes pass and the third fails, after which 0 turns the test
        // off. Writes under a named key count too; deletes do not.
        if (s.fail_countdown > 0 && --s.fail_countdown == 0)
            return ERROR_WRITE_FAULT;
    }
    Op op;
    op.value.key = key;
    op.value.name = pValueName;
    op.value.type = Type;
    if (cbData)
        op.value.data.assign(pData, pData + cbData);
    return change(hPrinter, op);
}

// A value the printer's data lacks is asked of the monitor of its port, whose failure, last
// error and returned size the caller gets as the monitor gave them. The type is left as it was.
DWORD value_from_port(HANDLE hPrinter, LPWSTR pValueName, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded)
{
    PrinterHandle printer;
    if (!printer_of(hPrinter, &printer))
        return ERROR_INVALID_HANDLE;
    PortDataCall call;
    call.value_name = pValueName;
    call.out = pData;
    call.out_size = nSize;
    call.returned = pcbNeeded;
    const PortRoute route = port_request(printer.name, call);
    // Gives the same error as the stored lookup, so the caller sees an ordinary missing value.
    if (route == PortRoute::not_served)
        return ERROR_FILE_NOT_FOUND;
    // A broken host exchange comes through here as well, with result still FALSE and its reason in
    // last_error.
    const DWORD error = call.result ? ERROR_SUCCESS : call.last_error;
    SetLastError(error);
    return error;
}

}  // namespace

extern "C" DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                 LPDWORD pcbNeeded)
{
    const DWORD stored = get_value(hPrinter, u"", pValueName, pType, pData, nSize, pcbNeeded);
    // Only a missing value goes on to the port; a short buffer or a bad handle is answered from
    // here.
    if (stored != ERROR_FILE_NOT_FOUND)
        return stored;
    return value_from_port(hPrinter, pValueName, pData, nSize, pcbNeeded);
}

extern "C" DWORD SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData)
{
    return set_value(hPrinter, u"", pValueName, Type, pData, cbData);
}

extern "C" DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                                   LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded)
{
    if (pKeyName == nullptr || pKeyName[0] == 0)
        return ERROR_INVALID_PARAMETER;
    // Never asks the port, not even for "PrinterDriverData".
    return get_value(hPrinter, stored_key(pKeyName), pValueName, pType, pData, nSize, pcbNeeded);
}

extern "C" DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, LPBYTE pData,
                                   DWORD cbData)
{
    if (pKeyName == nullptr || pKeyName[0] == 0)
        return ERROR_INVALID_PARAMETER;
    return set_value(hPrinter, stored_key(pKeyName), pValueName, Type, pData, cbData);
}

extern "C" DWORD DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName)
{
    if (!pValueName)
        return ERROR_INVALID_PARAMETER;
    // The key stays empty, so only values of "PrinterDriverData" can be deleted this way.
    Op op;
    op.remove = true;
    op.value.name = pValueName;
    return change(hPrinter, op);
}

// Loads the values anew on each call, so dwIndex is a position at that moment: after deleting the
// value at 0, the next one moves to 0.
extern "C" DWORD EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                                  LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData, LPDWORD pcbData)
{
    PrinterHandle printer;
    if (!printer_of(hPrinter, &printer))
        return ERROR_INVALID_HANDLE;
    if (!pcbValueName || !pcbData)
        return ERROR_INVALID_PARAMETER;
    PrinterMap printers = load();
    // The pointers lead into the local map, which must live until the copies below are done. Its
    // order by lower-case name is the order of the index.
    std::vector<const Value*> values;
    for (const auto& [key, value] : printers[lower(printer.name)])
        if (value.key.empty())
            values.push_back(&value);
    if (dwIndex >= values.size())
        return ERROR_NO_MORE_ITEMS;
    const Value& v = *values[dwIndex];
    // In bytes with the terminator: "Tray" needs 2 * (4 + 1) = 10.
    DWORD name_bytes = static_cast<DWORD>(2 * (v.name.size() + 1));
    *pcbValueName = name_bytes;
    *pcbData = static_cast<DWORD>(v.data.size());
    if (pType)
        *pType = v.type;
    // If either buffer is too small nothing is copied, but both sizes are already set, so one more
    // call can succeed.
    if (cbValueName < name_bytes || cbData < v.data.size() || !pValueName || (!pData && !v.data.empty()))
        return ERROR_MORE_DATA;
    std::memcpy(pValueName, v.name.c_str(), name_bytes);
    if (!v.data.empty())
        std::memcpy(pData, v.data.data(), v.data.size());
    return ERROR_SUCCESS;
}
