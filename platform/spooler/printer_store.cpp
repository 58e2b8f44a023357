// Printers and ports in memory, saved to "spooler.txt" in the state directory after every
// change, so other processes and restarts see them.
#include "platform/spooler/printer_store.h"

#include <sys/stat.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/spooler/state_file.h"
#include "platform/spooler/state_text.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace spooler {
namespace {

struct Store {
    std::mutex lock;
    bool loaded = false;
    std::uint64_t generation = 0;  // of the state directory the records came from
    std::vector<PrinterRecord> printers;
    std::vector<PortRecord> ports;
    mutable std::string file_seen;  // the state file as last loaded or saved here (file_identity)
};

Store& store()
{
    static Store* state = new Store;
    return *state;
}

bool same_name(const std::u16string& a, const std::u16string& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

std::string state_file()
{
    const std::string dir = win32::state_directory();
    return dir.empty() ? std::string() : dir + "/spooler.txt";
}

// The file's inode, time and size: another process replaces it whole, so a change of any
// of them is a change of the records.
std::string file_identity(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::string();
    return std::to_string(st.st_ino) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_size);
}

void load_locked(Store& s)
{
    s.printers.clear();
    s.ports.clear();
    s.loaded = true;
    s.generation = win32::state_directory_generation();
    const std::string path = state_file();
    if (path.empty()) return;
    s.file_seen = file_identity(path);
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = split_fields(line);
        if (f.size() == 17 && f[0] == "printer") {
            PrinterRecord p;
            p.name = unescape_field(f[1]);
            p.port = unescape_field(f[2]);
            p.driver = unescape_field(f[3]);
            p.share = unescape_field(f[4]);
            p.comment = unescape_field(f[5]);
            p.location = unescape_field(f[6]);
            p.print_processor = unescape_field(f[7]);
            p.datatype = unescape_field(f[8]);
            p.parameters = unescape_field(f[9]);
            p.devmode = bytes_from_hex_field(f[10]);
            p.attributes = number_field(f[11]);
            p.priority = number_field(f[12]);
            p.default_priority = number_field(f[13]);
            p.start_time = number_field(f[14]);
            p.until_time = number_field(f[15]);
            p.status = number_field(f[16]);
            s.printers.push_back(p);
        } else if (f.size() == 13 && f[0] == "port") {
            PortRecord p;
            p.name = unescape_field(f[1]);
            p.monitor = unescape_field(f[2]);
            p.description = unescape_field(f[3]);
            p.type = number_field(f[4]);
            p.address = unescape_field(f[5]);
            p.host_name = unescape_field(f[6]);
            p.port_number = number_field(f[7]);
            p.device_path = unescape_field(f[8]);
            p.status = number_field(f[9]);
            p.status_text = unescape_field(f[10]);
            p.severity = number_field(f[11]);
            s.ports.push_back(p);
        }
    }
}

Store& loaded_store(std::unique_lock<std::mutex>& lock)
{
    Store& s = store();
    lock = std::unique_lock<std::mutex>(s.lock);
    // Another process (the spooler service, an application, the setup program) may have
    // changed the file: its records are read again, so that nothing is decided, or saved
    // back, from an older view.
    if (!s.loaded || s.generation != win32::state_directory_generation() || file_identity(state_file()) != s.file_seen)
        load_locked(s);
    return s;
}

// Replaced whole, so a reader never sees half a file; false with the last error set when the
// file could not be written.
bool save_locked(const Store& s)
{
    const std::string path = state_file();
    if (path.empty()) return true;
    std::ostringstream out;
    for (const PrinterRecord& p : s.printers) {
        out << "printer\t" << escape_field(p.name) << '\t' << escape_field(p.port) << '\t' << escape_field(p.driver) << '\t'
            << escape_field(p.share) << '\t' << escape_field(p.comment) << '\t' << escape_field(p.location) << '\t'
            << escape_field(p.print_processor) << '\t' << escape_field(p.datatype) << '\t' << escape_field(p.parameters) << '\t'
            << hex_field(p.devmode) << '\t' << p.attributes << '\t' << p.priority << '\t' << p.default_priority << '\t'
            << p.start_time << '\t' << p.until_time << '\t' << p.status << '\n';
    }
    for (const PortRecord& p : s.ports) {
        out << "port\t" << escape_field(p.name) << '\t' << escape_field(p.monitor) << '\t' << escape_field(p.description) << '\t'
            << p.type << '\t' << escape_field(p.address) << '\t' << escape_field(p.host_name) << '\t' << p.port_number << '\t'
            << escape_field(p.device_path) << '\t' << p.status << '\t' << escape_field(p.status_text) << '\t' << p.severity
            << "\tend\n";
    }
    if (!state_file_replace(path, out.str())) return false;
    s.file_seen = file_identity(path);
    return true;
}

// Keeps a change only when it could be saved: otherwise the records are as they were, so
// that what this process reports is what the next one will find.
template <typename Records, typename Change>
bool change_saved(Store& s, Records& records, Change change)
{
    Records before = records;
    change();
    if (save_locked(s)) return true;
    records = std::move(before);
    return false;
}

// Another process's change waits for ours: the records are read again and saved under the
// store's lock file, so that neither change is lost.
class FileChangeLock {
public:
    FileChangeLock()
    {
        const std::string path = state_file();
        if (!path.empty()) fd_ = state_lock_take(path.substr(0, path.rfind('/')) + "/spooler.lock");
    }
    ~FileChangeLock() { state_lock_give(fd_); }
    FileChangeLock(const FileChangeLock&) = delete;
    FileChangeLock& operator=(const FileChangeLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

void store_reload()
{
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.lock);
    load_locked(s);
}

std::optional<PrinterRecord> store_find_printer(const std::u16string& name)
{
    std::unique_lock<std::mutex> lock;
    Store& s = loaded_store(lock);
    for (const PrinterRecord& p : s.printers)
        if (same_name(p.name, name)) return p;
    return std::nullopt;
}

std::vector<PrinterRecord> store_printers()
{
    std::unique_lock<std::mutex> lock;
    return loaded_store(lock).printers;
}

bool store_put_printer(const PrinterRecord& printer)
{
    const FileChangeLock file_lock;
    std::unique_lock<std::mutex> lock;
    Store& s = loaded_store(lock);
    return change_saved(s, s.printers, [&] {
        for (PrinterRecord& p : s.printers) {
            if (same_name(p.name, printer.name)) {
                p = printer;
                return;
            }
        }
        s.printers.push_back(printer);
    });
}

bool store_delete_printer(const std::u16string& name)
{
    const FileChangeLock file_lock;
    std::unique_lock<std::mutex> lock;
    Store& s = loaded_store(lock);
    for (auto it = s.printers.begin(); it != s.printers.end(); ++it)
        if (same_name(it->name, name))
            return change_saved(s, s.printers, [&] { s.printers.erase(it); });
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return false;
}

std::optional<PortRecord> store_find_port(const std::u16string& name)
{
    std::unique_lock<std::mutex> lock;
    Store& s = loaded_store(lock);
    for (const PortRecord& p : s.ports)
        if (same_name(p.name, name)) return p;
    return std::nullopt;
}

std::vector<PortRecord> store_ports()
{
    std::unique_lock<std::mutex> lock;
    return loaded_store(lock).ports;
}

bool store_put_port(const PortRecord& port)
{
    const FileChangeLock file_lock;
    std::unique_lock<std::mutex> lock;
    Store& s = loaded_store(lock);
    return change_saved(s, s.ports, [&] {
        for (PortRecord& p : s.ports) {
            if (same_name(p.name, port.name)) {
                p = port;
                return;
            }
        }
        s.ports.push_back(port);
    });
}

}  // namespace spooler
