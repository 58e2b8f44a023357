// The computer name from the host name (upper case, as Windows gives it) and random GUIDs.
#include "platform/win32/computer_name.h"

#include <sys/random.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace {

// Answers the computer name as narrow or wide text and makes random GUIDs. Both name calls go
// through current_name, which prefers the name or failure stored by set_computer_name and
// otherwise asks the host on each call. The mutex guards that stored state, which is shared by all
// threads.
struct ComputerName {
    std::mutex lock;
    std::string name;
    bool fails = false;
};

ComputerName& computer()
{
    // Allocated once and never deleted, so the state stays usable while other static objects are
    // destroyed at exit.
    static ComputerName* state = new ComputerName;
    return *state;
}

bool current_name(std::string& out)
{
    ComputerName& c = computer();
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.fails) return false;
    if (!c.name.empty()) {
        out = c.name;
        return true;
    }
    // The zero fill and the length one short of the array keep the last byte zero, so the name is
    // terminated even if cut.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return false;
    out = host;
    // Keeps the part before the first dot, or everything when there is none: "build7.example.org"
    // becomes "BUILD7" after the loop. A name that was set skips both steps.
    out = out.substr(0, out.find('.'));
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return true;
}

}  // namespace

namespace win32 {

// An empty name with `fails` false goes back to the host name; `fails` wins over any name.
void set_computer_name(const std::string& name, bool fails)
{
    ComputerName& c = computer();
    std::lock_guard<std::mutex> guard(c.lock);
    c.name = name;
    c.fails = fails;
}

}  // namespace win32

extern "C" BOOL GetComputerNameA(LPSTR buffer, LPDWORD size)
{
    std::string name;
    if (size == nullptr || !current_name(name)) {
        SetLastError(size == nullptr ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // On overflow `*size` counts the terminator, on success it does not: "BUILD7" asks for 7 and
    // then reports 6.
    if (buffer == nullptr || *size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return TRUE;
}

extern "C" BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size)
{
    std::string name;
    if (size == nullptr || !current_name(name)) {
        SetLastError(size == nullptr ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    const std::u16string wide = win32::utf8_to_wide(name);
    // Sizes here count WCHARs, not bytes; only the copy below multiplies by the element size.
    if (buffer == nullptr || *size < wide.size() + 1) {
        *size = static_cast<DWORD>(wide.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    *size = static_cast<DWORD>(wide.size());
    return TRUE;
}

extern "C" HRESULT CoCreateGuid(GUID* guid)
{
    if (guid == nullptr) return static_cast<HRESULT>(0x80070057);
    BYTE bytes[16];
    std::size_t filled = 0;
    // getrandom may deliver fewer bytes than asked, so the loop continues from where it stopped.
    // `*guid` is written only once all 16 are ready.
    while (filled < sizeof bytes) {
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got <= 0) return static_cast<HRESULT>(0x80004005);
        filled += static_cast<std::size_t>(got);
    }
    bytes[7] = static_cast<BYTE>((bytes[7] & 0x0F) | 0x40);  // version 4, random
    // Sets the top two bits to binary 10, the variant: 0xFF becomes 0xBF.
    bytes[8] = static_cast<BYTE>((bytes[8] & 0x3F) | 0x80);
    std::memcpy(guid, bytes, sizeof bytes);
    return 0;
}
