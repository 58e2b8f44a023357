// Reading and writing values, the values the manager itself provides, and wide reads.
#include <cstring>
#include <optional>
#include <string>

#include "outside/status_manager/own_values.h"
#include "outside/status_manager/session.h"
#include "outside/status_manager/value_store.h"
#include "platform/spooler/printer_store.h"
#include "platform/win32/code_page.h"
#include "platform/win32/wide_string.h"

namespace status_manager {
namespace {

// Records whose 8-bit text fields a wide read widens, from the layouts their writer (the
// language monitor) gives them; every other value reads as written.
struct Field {
    // Offset and length count bytes of the stored 8-bit record, not of the widened result.
    DWORD offset;
    DWORD length;
    bool text;
};
struct WideLayout {
    // Compared directly with the output of value_file_name, so it must be written in that
    // lower-case form.
    const char* name;
    Field fields[4];
    int field_count;
};

// Fields are joined in table order. For sendingjobinfo the 256 + 32 + 4 = 292 stored bytes become
// 512 + 64 + 4 = 580, as the last field is not text and keeps its width.
static const WideLayout kWideLayouts[] = {
    {"sendingjobinfo", {{0, 256, true}, {256, 32, true}, {288, 4, false}}, 3},
    {"printermanufacturer", {{0, 32, true}}, 1},
    {"printermodel", {{0, 64, true}}, 1},
    {"servicetag", {{0, 32, true}}, 1},
};

constexpr DWORD kPortValueSize = 516;
// Room for 260 two-byte characters: the 259 that manager_value copies at most, and a terminating
// zero.
constexpr DWORD kPrinterNameValueSize = 520;

// The literal goes through the same encoding as the caller's name, so "PrinterName" matches
// "printername".
bool same(const std::string& lower, const char* name) { return lower == value_file_name(name); }

// "Port", "PrinterName" and "TerminateManager" belong to the manager.
bool manager_owned(const std::string& lower)
{
    return same(lower, "Port") || same(lower, "PrinterName") || same(lower, "TerminateManager");
}

std::optional<std::string> manager_value(Session* session, const std::string& lower)
{
    if (same(lower, "Port")) {
        std::string value(kPortValueSize, '\0');
        // An unknown printer is no error: the value keeps its full size and stays all zero.
        std::optional<spooler::PrinterRecord> printer = spooler::store_find_printer(session->printer_wide);
        if (printer) {
            // At most 127 characters, 254 bytes, are placed after the first four bytes, so they
            // end by byte 258 of 516 and zeros follow.
            const std::u16string port = printer->port.substr(0, 127);
            std::memcpy(value.data() + 4, port.data(), port.size() * sizeof(WCHAR));
        }
        return value;
    }
    if (same(lower, "PrinterName")) {
        std::string value(kPrinterNameValueSize, '\0');
        const std::u16string name = session->printer_wide.substr(0, 259);
        std::memcpy(value.data(), name.data(), name.size() * sizeof(WCHAR));
        return value;
    }
    // TerminateManager ends here too, although manager_owned names it, because its value is kept
    // in a file.
    return std::nullopt;
}

std::optional<std::string> stored_value(Session* session, const std::string& name)
{
    const std::string lower = value_file_name(name);
    // The order decides who wins: a value made by the manager or by own_value hides a stored file
    // of the same name.
    if (std::optional<std::string> own = manager_value(session, lower)) return own;
    if (std::optional<std::string> made = own_value(session, lower)) return made;
    std::optional<std::string> value = read_file(values_directory(session->printer) + "/" + lower);
    // Until something has been written, TerminateManager reads as four zero bytes instead of
    // failing.
    if (!value && same(lower, "TerminateManager")) return std::string(4, '\0');
    return value;
}

std::string widen_text(const std::string& bytes)
{
    // Text ends at the first zero byte; without one, find gives npos and the whole field is taken.
    std::string text = bytes.substr(0, bytes.find('\0'));
    std::string out(bytes.size() * 2, '\0');
    if (text.empty()) return out;
    std::u16string wide(text.size() + 1, u'\0');
    const int chars = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                          static_cast<int>(wide.size()));
    // The conversion gets an explicit length and adds no terminator, so the last two bytes of the
    // field are kept zero. A full 32-byte field widens to 64 bytes, of which 62 at most carry
    // text.
    if (chars > 0) std::memcpy(out.data(), wide.data(), std::min<std::size_t>(chars * 2, out.size() - 2));
    return out;
}

std::string widened(const std::string& lower, const std::string& value)
{
    for (const WideLayout& layout : kWideLayouts) {
        if (lower != layout.name) continue;
        std::string out;
        for (int i = 0; i < layout.field_count; ++i) {
            const Field& f = layout.fields[i];
            // A stored record may be shorter than its layout. substr throws when the offset lies
            // past the end, so such a field starts empty and is padded with zeros, which keeps
            // later fields at their fixed places.
            std::string part = f.offset < value.size() ? value.substr(f.offset, f.length) : std::string();
            part.resize(f.length, '\0');
            out += f.text ? widen_text(part) : part;
        }
        return out;
    }
    return value;
}

int give(const std::string& value, LPBYTE buffer, DWORD size, LPDWORD needed, int too_small)
{
    // The size is reported before the buffer is checked, so a caller can pass a null buffer, learn
    // the size and call again. Nothing is copied unless the whole value fits.
    if (needed != nullptr) *needed = static_cast<DWORD>(value.size());
    if (buffer == nullptr || size < value.size()) return too_small;
    std::memcpy(buffer, value.data(), value.size());
    return SM_OK;
}

int update(HANDLE manager, const std::string& name, const BYTE* data, DWORD size)
{
    Session* session = session_of(manager);
    // Null data is accepted with size 0, which stores an empty value.
    if (session == nullptr || name.empty() || (data == nullptr && size != 0)) return SM_ERROR;
    const std::string lower = value_file_name(name);
    // Port and PrinterName are worked out on each read and cannot be written; TerminateManager is
    // the one manager name that can.
    if (manager_owned(lower) && !same(lower, "TerminateManager")) return SM_ERROR;
    const std::string bytes = size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
    return write_file_atomically(values_directory(session->printer) + "/" + lower, bytes) ? SM_OK : SM_ERROR;
}

}  // namespace
}  // namespace status_manager

using namespace status_manager;

STATUS_MANAGER_EXPORT int GetPrinterStatusA(HANDLE manager, LPCSTR name, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    Session* session = session_of(manager);
    if (session == nullptr || name == nullptr) return SM_ERROR;
    std::optional<std::string> value = stored_value(session, name);
    if (!value) return SM_ERROR;
    // Narrow reads report a short buffer as SM_MORE_DATA, wide reads as SM_BUFFER_TOO_SMALL.
    return give(*value, buffer, size, needed, SM_MORE_DATA);
}

STATUS_MANAGER_EXPORT int GetPrinterStatusDirectA(HANDLE manager, LPCSTR name, LPBYTE buffer, DWORD size,
                                                  LPDWORD needed)
{
    return GetPrinterStatusA(manager, name, buffer, size, needed);
}

STATUS_MANAGER_EXPORT int GetPrinterStatusW(HANDLE manager, LPCWSTR name, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    Session* session = session_of(manager);
    if (session == nullptr || name == nullptr) return SM_ERROR;
    const std::string narrow = win32::wide_to_utf8(name);
    std::optional<std::string> value = stored_value(session, narrow);
    if (!value) return SM_ERROR;
    // Widening comes before the size check, so needed counts the widened bytes: 128 for
    // printermodel, whose stored field is 64.
    return give(widened(value_file_name(narrow), *value), buffer, size, needed, SM_BUFFER_TOO_SMALL);
}

STATUS_MANAGER_EXPORT int UpdatePrinterStatusA(HANDLE manager, LPCSTR name, const BYTE* data, DWORD size)
{
    return name == nullptr ? SM_ERROR : update(manager, name, data, size);
}

STATUS_MANAGER_EXPORT int UpdatePrinterStatusW(HANDLE manager, LPCWSTR name, const BYTE* data, DWORD size)
{
    // Only the name is converted. The data is stored byte for byte, so text for a record in
    // kWideLayouts must be 8-bit here too, as wide reads widen it.
    return name == nullptr ? SM_ERROR : update(manager, win32::wide_to_utf8(name), data, size);
}
