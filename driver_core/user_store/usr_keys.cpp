// The user's registry key of a printer: its path, value reads and writes, and the copy of a key tree.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/win32/last_error.h"

namespace {

// The per-user base of the model data (registry key name 1), or null (std::free).
WCHAR* user_base(DddContext* context)
{
    WCHAR* base = nullptr;
    if (!context || ddd_GetRegistryKeyName(&context->primary, 1, &base) != DDD_OK || !base) {
        std::free(base);
        return nullptr;
    }
    return base;
}

}  // namespace

// Joins the printer's identity to the per-user base, giving a path relative to HKEY_CURRENT_USER;
// no backslash is added between the base and the digits. The key itself is neither opened nor
// created here, so a path returned with 1 may name a key that does not exist.
int usr_GetKeyPath(HANDLE printer, DddContext* context, const WCHAR* subkey, int make_identity, WCHAR* out,
                   DWORD capacity)
{
    if (!out)
        return 0;
    BYTE id[kPrnidBytes];
    // Making an identity writes to the printer data, so functions that only read or delete pass 0.
    // When the base lookup below fails, a newly stored PRNID stays.
    if (!(make_identity ? usr_EnsurePRNID(printer, id) : usr_ReadPRNID(printer, id)))
        return 0;
    WCHAR* base = user_base(context);
    if (!base)
        return 0;
    int ok = usr_BuildKeyPath(base, id, subkey, out, capacity);
    std::free(base);
    return ok;
}

int usr_OpenUserKey(HANDLE printer, DddContext* context, const WCHAR* subkey, HKEY* out)
{
    if (!out)
        return 0;
    *out = nullptr;
    WCHAR path[kKeyPathChars];
    if (!usr_GetKeyPath(printer, context, subkey, 1, path, kKeyPathChars))
        return 0;
    // An existing key is opened as it is; otherwise RegCreateKeyExW makes it along with its
    // missing parents. On success the caller owns the handle and closes it with RegCloseKey.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, out) == ERROR_SUCCESS)
        return 1;
    return RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, out, nullptr) ==
                   ERROR_SUCCESS
               ? 1
               : 0;
}

int usr_DeleteUserKey(HANDLE printer, DddContext* context, const WCHAR* subkey)
{
    WCHAR path[kKeyPathChars];
    // A null subkey is refused because the path would then be the printer's whole user key, and
    // RegDeleteTreeW would take every setting below it.
    if (!subkey || !usr_GetKeyPath(printer, context, subkey, 0, path, kKeyPathChars))
        return 0;
    return RegDeleteTreeW(HKEY_CURRENT_USER, path) == ERROR_SUCCESS ? 1 : 0;
}

int usr_WriteUserValue(HANDLE printer, DddContext* context, const void* data, DWORD size, DWORD type,
                       const WCHAR* subkey, const WCHAR* value_name)
{
    HKEY key = nullptr;
    // Null data passes only with size 0, which stores an empty value. The key and, if needed, the
    // identity are made on the way.
    if ((!data && size) || !usr_OpenUserKey(printer, context, subkey, &key))
        return 0;
    LSTATUS code = RegSetValueExW(key, value_name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return code == ERROR_SUCCESS ? 1 : 0;
}

int usr_ReadUserValueAlloc(HANDLE printer, DddContext* context, BYTE** out, DWORD* size, const WCHAR* subkey,
                           const WCHAR* value_name)
{
    if (!out || !size)
        return -1;
    *out = nullptr;
    *size = 0;
    WCHAR path[kKeyPathChars];
    // Any failure to form the path, not just a missing identity, reports 1 like an absent value.
    if (!usr_GetKeyPath(printer, context, subkey, 0, path, kKeyPathChars))
        return 1;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 1;
    DWORD type = 0, needed = 0;
    int result = 1;
    // The first query gets the size, the second the data; a value that grows in between fails the
    // second and reports 1. At least one byte is allocated, since malloc(0) may return null and an
    // empty value would then pass for lack of memory.
    if (RegQueryValueExW(key, value_name, nullptr, &type, nullptr, &needed) == ERROR_SUCCESS) {
        auto* buffer = static_cast<BYTE*>(std::malloc(needed ? needed : 1));
        if (!buffer) {
            result = -1;
        } else if (RegQueryValueExW(key, value_name, nullptr, &type, buffer, &needed) == ERROR_SUCCESS) {
            *out = buffer;
            *size = needed;
            result = 0;
        } else {
            std::free(buffer);
        }
    }
    RegCloseKey(key);
    return result;
}

int usr_ReadUserValue(HANDLE printer, DddContext* context, void* buffer, DWORD capacity, const WCHAR* subkey,
                      const WCHAR* value_name, DWORD* size)
{
    if (!buffer)
        return -1;
    BYTE* data = nullptr;
    DWORD length = 0;
    int code = usr_ReadUserValueAlloc(printer, context, &data, &length, subkey, value_name);
    if (code != 0)
        return code;
    // A longer value is cut without an error: 600 stored bytes read into a 512-byte buffer return
    // 0 with *size 512. Bytes past the copied ones keep what the caller had there.
    DWORD copied = length < capacity ? length : capacity;
    std::memcpy(buffer, data, copied);
    if (size)
        *size = copied;
    std::free(data);
    return 0;
}

int usr_HasUserSettingInfo(HANDLE printer, DddContext* context)
{
    BYTE* data = nullptr;
    DWORD size = 0;
    if (usr_ReadUserValueAlloc(printer, context, &data, &size, nullptr, u"UserSettingInfo") != 0)
        return 0;
    std::free(data);
    return 1;
}

int usr_DeleteUserSettingInfo(HANDLE printer, DddContext* context)
{
    WCHAR path[kKeyPathChars];
    if (!usr_GetKeyPath(printer, context, nullptr, 0, path, kKeyPathChars))
        return 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return 0;
    // Only the value goes; the key and its subkeys, such as stamps and margins, stay. A value that
    // was not there returns 0.
    LSTATUS code = RegDeleteValueW(key, u"UserSettingInfo");
    RegCloseKey(key);
    return code == ERROR_SUCCESS ? 1 : 0;
}

int usr_GetStampKeyPath(HANDLE printer, DddContext* context, int kind, WCHAR* out, DWORD capacity)
{
    if (kind != 0 && kind != 1)
        return 0;
    // Passing 1 stores an identity for a printer that has none, though the stamp key itself is not
    // created.
    return usr_GetKeyPath(printer, context, kind == 0 ? u"Stamps" : u"Stamps\\Others", 1, out, capacity);
}

int usr_GetMarginKeyPath(HANDLE printer, DddContext* context, WCHAR* out, DWORD capacity)
{
    return usr_GetKeyPath(printer, context, u"Paper Margin", 1, out, capacity);
}

// The trees copied (seeds of stamps and margins) are a few levels deep; the bound keeps a
// hostile registry from driving the recursion through the stack.
static int usr_copy_key_tree(HKEY destination, HKEY source, int levels_left)
{
    constexpr DWORD kNameChars = 261;
    WCHAR name[kNameChars];
    for (DWORD index = 0;; ++index) {
        // RegEnumValueW overwrites the length with that of the name, so it is set back to the full
        // buffer each round; otherwise a longer name after a short one would fail.
        DWORD chars = kNameChars, type = 0, size = 0;
        LSTATUS code = RegEnumValueW(source, index, name, &chars, nullptr, &type, nullptr, &size);
        if (code == ERROR_NO_MORE_ITEMS)
            break;
        if (code != ERROR_SUCCESS)
            return 0;
        std::vector<BYTE> data(size ? size : 1);
        if (RegQueryValueExW(source, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS ||
            RegSetValueExW(destination, name, 0, type, data.data(), size) != ERROR_SUCCESS)
            return 0;
    }
    for (DWORD index = 0;; ++index) {
        DWORD chars = kNameChars;
        LSTATUS code = RegEnumKeyExW(source, index, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (code == ERROR_NO_MORE_ITEMS)
            break;
        // The depth is tested only once a subkey turns up, so a key without subkeys still copies
        // at the limit. Starting from 32, a key at depth 32 runs with 0 left and one at depth 33
        // fails the copy.
        if (code != ERROR_SUCCESS || levels_left == 0)
            return 0;
        HKEY to = nullptr, from = nullptr;
        // Nothing is rolled back: what was copied before a failure stays in the destination.
        if (RegCreateKeyExW(destination, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr) !=
            ERROR_SUCCESS)
            return 0;
        if (RegOpenKeyExW(source, name, 0, KEY_READ, &from) != ERROR_SUCCESS) {
            RegCloseKey(to);
            return 0;
        }
        // A nested copy that fails makes the whole copy fail: a partial tree is not a copy.
        int copied = usr_copy_key_tree(to, from, levels_left - 1);
        RegCloseKey(from);
        RegCloseKey(to);
        if (!copied)
            return 0;
    }
    return 1;
}

int usr_CopyKeyTree(HKEY destination, HKEY source)
{
    return usr_copy_key_tree(destination, source, USR_COPY_TREE_LEVELS);
}

std::u16string usr_SeedKeyPath(const WCHAR* seed_base, const WCHAR* subkey)
{
    // The bases "Base" and "Base\" both give "Base\Sub" for "Sub"; without a base the subkey
    // stands alone, with no leading backslash.
    std::u16string path = seed_base ? seed_base : u"";
    if (!path.empty() && path.back() != u'\\')
        path.push_back(u'\\');
    return path + (subkey ? subkey : u"");
}
