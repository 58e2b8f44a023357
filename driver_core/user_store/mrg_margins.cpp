// Paper margins of one user: the "Paper Margin" key seeded from the machine, its values, and the margin order rules.
#include <cstdio>
#include <cstring>
#include <string>

#include "driver_core/user_store/usr_store.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/last_error.h"

namespace {

// Keeps a user's paper margins in the registry under HKEY_CURRENT_USER, one binary value per paper
// number. Reading, storing and resetting all go through mrg_OpenUserMarginKey, which creates a
// missing key and fills it from a machine key when a seed path is given. Callers hand over margins
// in their own order with an orientation, and the order functions convert them to and from the
// stored order around the registry access. Success is 1; a negative code from an inner step is
// passed on unchanged.
constexpr WCHAR kMarginKeyName[] = u"Paper Margin";

// A paper's value is named by its number in decimal, so paper 9 is "9". The largest WORD, 65535,
// takes five digits and a terminator, which fits the eight characters.
void value_name(WORD paper, WCHAR out[8])
{
    char text[8];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(paper));
    std::size_t i = 0;
    for (; text[i]; ++i)
        out[i] = static_cast<WCHAR>(text[i]);
    out[i] = 0;
}

}  // namespace

void mrg_ReadRect(const BYTE* at, LONG out[4])
{
    for (int i = 0; i < 4; ++i, at += 4)
        out[i] = static_cast<LONG>(load32(at));
}

void mrg_WriteRect(BYTE* at, const LONG in[4])
{
    for (int i = 0; i < 4; ++i)
        store32(at + 4 * i, static_cast<DWORD>(in[i]));
}

// The caller's order is items 1827, 1828, 1826, 1825; the stored order depends on dmOrientation.
int mrg_ToStoredOrder(const LONG in[4], int orientation, LONG out[4])
{
    // The copy lets in and out be the same array. With {10, 20, 30, 40}, orientation 1 gives {10,
    // 20, 40, 30} and orientation 2 gives {30, 40, 10, 20}.
    LONG v[4] = {in[0], in[1], in[2], in[3]};
    if (orientation == 1) {
        out[0] = v[0], out[1] = v[1], out[2] = v[3], out[3] = v[2];
    } else if (orientation == 2) {
        out[0] = v[2], out[1] = v[3], out[2] = v[0], out[3] = v[1];
    } else {
        return -5;
    }
    return 1;
}

// Both orders are swaps, so the same rule leads back.
int mrg_FromStoredOrder(const LONG in[4], int orientation, LONG out[4])
{
    return mrg_ToStoredOrder(in, orientation, out);
}

int mrg_SetDefaultMargins(LONG out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = kDefaultMargin;
    return 1;
}

// All four defaults are equal, so the orientation changes no value here; it only decides between 1
// and -5.
int mrg_GetDefaultMargins(LONG out[4], int orientation)
{
    LONG stored[4];
    mrg_SetDefaultMargins(stored);
    return mrg_FromStoredOrder(stored, orientation, out);
}

// On 1 the caller owns the open key and must close it. No out pointer or no key path gives -100, a
// failed creation or seed copy -1. A machine key that cannot be opened is no error: the user's key
// just stays empty.
int mrg_OpenUserMarginKey(HANDLE printer, DddContext* context, const WCHAR* seed_base, HKEY* out)
{
    if (!out)
        return -100;
    *out = nullptr;
    WCHAR path[kKeyPathChars];
    if (!usr_GetMarginKeyPath(printer, context, path, kKeyPathChars))
        return -100;
    // An existing key is taken as it is, even when empty, so seeding happens only at creation.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, out) == ERROR_SUCCESS)
        return 1;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, out, nullptr) !=
        ERROR_SUCCESS)
        return -1;
    if (seed_base) {
        std::u16string seed = usr_SeedKeyPath(seed_base, kMarginKeyName);
        HKEY source = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, seed.c_str(), 0, KEY_READ, &source) == ERROR_SUCCESS) {
            int copied = usr_CopyKeyTree(*out, source);
            RegCloseKey(source);
            if (!copied) {
                // A half-seeded key would pass for the user's own on the next open.
                RegCloseKey(*out);
                *out = nullptr;
                RegDeleteTreeW(HKEY_CURRENT_USER, path);
                return -1;
            }
        }
    }
    return 1;
}

int mrg_ReadUserMargin(HANDLE printer, DddContext* context, const WCHAR* seed_base, WORD paper, LONG stored[4])
{
    HKEY key = nullptr;
    int code = mrg_OpenUserMarginKey(printer, context, seed_base, &key);
    if (code != 1)
        return code;
    WCHAR name[8];
    value_name(paper, name);
    BYTE entry[kMarginEntryBytes] = {};
    DWORD type = 0, size = sizeof entry;
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, entry, &size);
    RegCloseKey(key);
    // An entry of another type or length counts as missing, and stored is left untouched.
    if (status != ERROR_SUCCESS || type != REG_BINARY || size != kMarginEntryBytes)
        return -2;
    mrg_ReadRect(entry + 4, stored);
    return 1;
}

int mrg_StoreUserMargin(HANDLE printer, DddContext* context, const WCHAR* seed_base, WORD paper,
                        const LONG stored[4])
{
    HKEY key = nullptr;
    int code = mrg_OpenUserMarginKey(printer, context, seed_base, &key);
    if (code != 1)
        return code;
    WCHAR name[8];
    value_name(paper, name);
    // Bytes 0-1 hold the paper number, low byte first, bytes 2-3 stay zero and the four margins
    // start at byte 4. The reader looks only at the margins and finds the paper by value name.
    BYTE entry[kMarginEntryBytes] = {};
    entry[0] = static_cast<BYTE>(paper);
    entry[1] = static_cast<BYTE>(paper >> 8);
    mrg_WriteRect(entry + 4, stored);
    LSTATUS status = RegSetValueExW(key, name, 0, REG_BINARY, entry, sizeof entry);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? 1 : -3;
}

int mrg_GetUserMargin(HANDLE printer, DddContext* context, const WCHAR* seed_base, WORD paper, LONG margin[4],
                      int orientation)
{
    LONG stored[4];
    int code = mrg_ReadUserMargin(printer, context, seed_base, paper, stored);
    return code == 1 ? mrg_FromStoredOrder(stored, orientation, margin) : code;
}

int mrg_WriteUserMargin(HANDLE printer, DddContext* context, const WCHAR* seed_base, WORD paper,
                        const LONG margin[4], int orientation)
{
    LONG stored[4];
    // Converted before the registry is touched, so an unknown orientation returns -5 without
    // creating or seeding the key.
    int code = mrg_ToStoredOrder(margin, orientation, stored);
    return code == 1 ? mrg_StoreUserMargin(printer, context, seed_base, paper, stored) : code;
}

int mrg_ResetUserMargins(HANDLE printer, DddContext* context, const WCHAR* seed_base)
{
    HKEY key = nullptr;
    // Opening first makes sure the key exists, because RegDeleteTreeW fails on a missing key and
    // the reset would end in -100.
    int code = mrg_OpenUserMarginKey(printer, context, seed_base, &key);
    if (code != 1)
        return code;
    RegCloseKey(key);
    WCHAR path[kKeyPathChars];
    if (!usr_GetMarginKeyPath(printer, context, path, kKeyPathChars) ||
        RegDeleteTreeW(HKEY_CURRENT_USER, path) != ERROR_SUCCESS)
        return -100;
    // Created again empty: the user is back at the defaults and the seed is not copied again.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return -1;
    RegCloseKey(key);
    return 1;
}
