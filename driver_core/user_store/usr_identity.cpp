// The printer identity PRNID: made once from the time, the whole name and a random value, stored in the printer data.
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "driver_core/user_store/usr_store.h"
#include "platform/crypto/md5.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace {

WCHAR kPrnidValue[] = u"PRNID";

// The spooler's level 1 printer record.
struct PrinterInfo1 {
    DWORD flags;
    LPWSTR description;
    LPWSTR name;
    LPWSTR comment;
};
static_assert(sizeof(PrinterInfo1) == 32);

}  // namespace

// The name field of the printer's level 1 record, or empty when it cannot be read.
std::u16string usr_PrinterName(HANDLE printer)
{
    DWORD needed = 0;
    GetPrinterW(printer, 1, nullptr, 0, &needed);
    if (needed < sizeof(PrinterInfo1))
        return {};
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 1, buffer.data(), needed, &needed))
        return {};
    const auto* info = reinterpret_cast<const PrinterInfo1*>(buffer.data());
    return info->name ? std::u16string(info->name) : std::u16string();
}

int usr_CreatePRNID(HANDLE printer, BYTE out[kPrnidBytes])
{
    if (!out)
        return 0;
    std::u16string name = usr_PrinterName(printer);
    if (name.empty())
        return 0;
    // Every byte of the name and a random value: two queues made in the same second, or whose
    // names share a beginning, still get identities of their own.
    BYTE input[8];
    auto now = static_cast<std::uint64_t>(std::time(nullptr));
    for (int i = 0; i < 8; ++i)
        input[i] = static_cast<BYTE>(now >> (8 * i));
    BYTE salt[16];
    std::random_device random;
    for (BYTE& b : salt)
        b = static_cast<BYTE>(random());
    std::vector<BYTE> name_bytes(name.size() * 2);
    for (std::size_t i = 0; i < name.size(); ++i) {
        name_bytes[2 * i] = static_cast<BYTE>(name[i] & 0xFF);
        name_bytes[2 * i + 1] = static_cast<BYTE>(name[i] >> 8);
    }
    Md5Context md5{};
    if (!md5_Init(&md5))
        return 0;
    int ok = md5_Update(&md5, input, sizeof input) && md5_Update(&md5, name_bytes.data(), name_bytes.size()) &&
             md5_Update(&md5, salt, sizeof salt);
    return md5_Final(&md5, out) && ok ? 1 : 0;
}

int usr_ReadPRNID(HANDLE printer, BYTE out[kPrnidBytes])
{
    if (!out)
        return 0;
    DWORD type = 0, needed = 0;
    BYTE value[kPrnidBytes];
    if (GetPrinterDataW(printer, kPrnidValue, &type, value, sizeof value, &needed) != ERROR_SUCCESS ||
        needed != kPrnidBytes)
        return 0;
    std::memcpy(out, value, kPrnidBytes);
    return 1;
}

int usr_WritePRNID(HANDLE printer, const BYTE id[kPrnidBytes])
{
    if (!id)
        return 0;
    // The check and the write in one batch: no other writer stores its identity in between.
    if (!spooler::printer_data_begin(printer))
        return 0;
    DWORD type = 0, needed = 0;
    DWORD code = GetPrinterDataW(printer, kPrnidValue, &type, nullptr, 0, &needed);
    bool present = (code == ERROR_MORE_DATA || code == ERROR_SUCCESS) && needed == kPrnidBytes;
    bool stored = present;
    if (!present) {
        BYTE value[kPrnidBytes];
        std::memcpy(value, id, kPrnidBytes);
        stored = SetPrinterDataW(printer, kPrnidValue, REG_BINARY, value, kPrnidBytes) == ERROR_SUCCESS;
    }
    bool committed = spooler::printer_data_end(printer, stored && !present);
    return present || (stored && committed) ? 1 : 0;
}

int usr_EnsurePRNID(HANDLE printer, BYTE out[kPrnidBytes])
{
    if (!out)
        return 0;
    if (usr_ReadPRNID(printer, out))
        return 1;
    BYTE made[kPrnidBytes];
    if (!usr_CreatePRNID(printer, made) || !usr_WritePRNID(printer, made))
        return 0;
    // Read back: another process may have stored its identity first, and that one holds.
    return usr_ReadPRNID(printer, out);
}

int usr_BuildKeyPath(const WCHAR* base, const BYTE id[kPrnidBytes], const WCHAR* subkey, WCHAR* out,
                     DWORD capacity)
{
    if (!base || !id || !out)
        return 0;
    static const char kDigits[] = "0123456789ABCDEF";
    std::u16string path = base;
    for (DWORD i = 0; i < kPrnidBytes; ++i) {
        path.push_back(static_cast<char16_t>(kDigits[id[i] >> 4]));
        path.push_back(static_cast<char16_t>(kDigits[id[i] & 0xF]));
    }
    if (subkey) {
        path.push_back(u'\\');
        path += subkey;
    }
    if (path.size() + 1 > capacity)
        return 0;
    std::memcpy(out, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return 1;
}
