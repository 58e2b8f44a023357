// The user's stamps: the "Stamps" key seeded from the machine or the built-in set, and its records.
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/user_store/usr_store.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/devmode.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace {

constexpr DWORD kValueNameChars = 66;  // names of up to 65 characters
constexpr WCHAR kVersionValue[] = u"Stamp Version";
constexpr BYTE kVersionText[8] = {'0', 0, '.', 0, '0', 0, '1', 0};  // "0.01" without a terminator

struct StoredStamp {
    std::u16string value_name;
    std::vector<BYTE> record;  // kStampRecordBytes
};

// The record's own name, read within its 66-byte field.
std::u16string record_name(const BYTE* record)
{
    return load_wide_text(record, kStampNameBytes);
}

std::u16string record_text(const BYTE* record)
{
    return load_wide_text(record + kStampTextOffset, kStampTextBytes);
}

// The REG_BINARY values of the key; 0 when the enumeration fails.
int list_stamps(HKEY key, std::vector<StoredStamp>* out)
{
    out->clear();
    for (DWORD index = 0;; ++index) {
        WCHAR name[kValueNameChars] = {};
        DWORD chars = kValueNameChars, type = 0, size = kStampRecordBytes;
        std::vector<BYTE> data(kStampRecordBytes, 0);
        LSTATUS code = RegEnumValueW(key, index, name, &chars, nullptr, &type, data.data(), &size);
        if (code == ERROR_NO_MORE_ITEMS)
            return 1;
        if (code != ERROR_SUCCESS && code != ERROR_MORE_DATA)
            return 0;
        if (type == REG_BINARY)
            out->push_back({std::u16string(name, chars), std::move(data)});
    }
}

const StoredStamp* find_exact(const std::vector<StoredStamp>& stamps, const std::u16string& name)
{
    for (const StoredStamp& s : stamps)
        if (record_name(s.record.data()) == name)
            return &s;
    return nullptr;
}

const StoredStamp* find_nocase(const std::vector<StoredStamp>& stamps, const std::u16string& name)
{
    for (const StoredStamp& s : stamps)
        if (win32::wide_compare_nocase(record_name(s.record.data()), name) == 0)
            return &s;
    return nullptr;
}

int write_built_in_set(HKEY key)
{
    for (int row = 1; row <= kBuiltInStampCount; ++row) {
        BYTE record[kStampRecordBytes];
        stamp_LoadBuiltIn(record, row);
        std::u16string name = record_name(record);
        if (RegSetValueExW(key, name.c_str(), 0, REG_BINARY, record, kStampRecordBytes) != ERROR_SUCCESS)
            return 0;
    }
    return 1;
}

// Opens the key and reads its stamps; a STAMP_* code other than 1 when either fails.
int open_and_list(HANDLE printer, DddContext* context, const WCHAR* seed_base, HKEY* key,
                  std::vector<StoredStamp>* stamps)
{
    int code = stamp_OpenKey(key, printer, context, seed_base);
    if (code != STAMP_DONE)
        return code;
    if (!list_stamps(*key, stamps)) {
        RegCloseKey(*key);
        *key = nullptr;
        return STAMP_ENUM_FAILED;
    }
    return STAMP_DONE;
}

// The same, the key closed again.
int read_stamps(HANDLE printer, DddContext* context, const WCHAR* seed_base, std::vector<StoredStamp>* stamps)
{
    HKEY key = nullptr;
    int code = open_and_list(printer, context, seed_base, &key, stamps);
    if (code == STAMP_DONE)
        RegCloseKey(key);
    return code;
}

}  // namespace

int stamp_OpenKey(HKEY* out, HANDLE printer, DddContext* context, const WCHAR* seed_base)
{
    if (!out)
        return STAMP_MISSING;
    *out = nullptr;
    WCHAR path[kKeyPathChars], others[kKeyPathChars];
    if (!usr_GetStampKeyPath(printer, context, 0, path, kKeyPathChars) ||
        !usr_GetStampKeyPath(printer, context, 1, others, kKeyPathChars))
        return STAMP_NO_KEY;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, out) == ERROR_SUCCESS)
        return STAMP_DONE;
    HKEY seed = nullptr;
    if (seed_base) {
        std::u16string seed_path = usr_SeedKeyPath(seed_base, u"Stamps");
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, seed_path.c_str(), 0, KEY_READ, &seed) != ERROR_SUCCESS)
            seed = nullptr;
    }
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, out, nullptr) !=
        ERROR_SUCCESS) {
        if (seed)
            RegCloseKey(seed);
        return STAMP_NO_KEY;
    }
    if (seed) {
        int copied = usr_CopyKeyTree(*out, seed);
        RegCloseKey(seed);
        if (copied)
            return STAMP_DONE;
        RegCloseKey(*out);
        *out = nullptr;
        RegDeleteTreeW(HKEY_CURRENT_USER, path);
        return STAMP_WRITE_FAILED;
    }
    HKEY sub = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, others, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr) !=
        ERROR_SUCCESS) {
        RegCloseKey(*out);
        *out = nullptr;
        RegDeleteTreeW(HKEY_CURRENT_USER, path);
        return STAMP_MISSING;
    }
    bool written = RegSetValueExW(sub, kVersionValue, 0, REG_SZ, kVersionText, sizeof kVersionText) == ERROR_SUCCESS &&
                   write_built_in_set(*out);
    RegCloseKey(sub);
    if (!written) {
        RegCloseKey(*out);
        *out = nullptr;
        RegDeleteTreeW(HKEY_CURRENT_USER, path);
        return STAMP_WRITE_FAILED;
    }
    return STAMP_DONE;
}

int stamp_CountStamps(HANDLE printer, int* count, DddContext* context, const WCHAR* seed_base)
{
    if (!count)
        return STAMP_MISSING;
    *count = 0;
    std::vector<StoredStamp> stamps;
    int code = read_stamps(printer, context, seed_base, &stamps);
    if (code != STAMP_DONE)
        return code;
    *count = static_cast<int>(stamps.size());
    return STAMP_DONE;
}

namespace {

// Zero-terminated names ended by one more zero; *size always gets the bytes needed.
int copy_name_list(const std::vector<std::u16string>& names, WCHAR* buffer, int* count, DWORD* size)
{
    DWORD needed = 2;
    for (const std::u16string& n : names)
        needed += static_cast<DWORD>((n.size() + 1) * 2);
    DWORD room = *size;
    *size = needed;
    if (!buffer)
        return STAMP_BUFFER_SMALL;
    DWORD used = 0;
    for (const std::u16string& n : names) {
        DWORD bytes = static_cast<DWORD>((n.size() + 1) * 2);
        if (used + bytes > room)
            break;
        std::memcpy(reinterpret_cast<BYTE*>(buffer) + used, n.c_str(), bytes);
        used += bytes;
    }
    if (needed > room)
        return STAMP_BUFFER_SMALL;
    buffer[used / 2] = 0;
    if (count)
        *count = static_cast<int>(names.size());
    return STAMP_DONE;
}

std::vector<std::u16string> built_in_names()
{
    std::vector<std::u16string> names;
    for (int row = 1; row <= kBuiltInStampCount; ++row) {
        BYTE record[kStampRecordBytes];
        stamp_LoadBuiltIn(record, row);
        names.push_back(record_name(record));
    }
    return names;
}

}  // namespace

int stamp_ListBuiltInNames(WCHAR* buffer, int* count, DWORD* size)
{
    if (!size)
        return STAMP_MISSING;
    if (!buffer && !count) {
        DWORD none = 0;
        *size = none;
        copy_name_list(built_in_names(), nullptr, nullptr, size);
        return STAMP_DONE;
    }
    return copy_name_list(built_in_names(), buffer, count, size);
}

int stamp_ListNames(HANDLE printer, WCHAR* buffer, int* count, DWORD* size, DddContext* context,
                    const WCHAR* seed_base)
{
    if (!size)
        return STAMP_MISSING;
    std::vector<StoredStamp> stamps;
    int code = read_stamps(printer, context, seed_base, &stamps);
    if (code == STAMP_NO_KEY)
        return stamp_ListBuiltInNames(buffer, count, size);
    if (code != STAMP_DONE)
        return code;
    std::vector<std::u16string> names;
    for (const StoredStamp& s : stamps)
        if (names.size() < kStampMaxCount)
            names.push_back(record_name(s.record.data()));
    return copy_name_list(names, buffer, count, size);
}

int stamp_ReadStamp(HANDLE printer, const WCHAR* name, BYTE* record, int built_in, DddContext* context,
                    const WCHAR* seed_base)
{
    if (!record)
        return STAMP_MISSING;
    if (!name)
        return stamp_LoadBuiltIn(record, 0);
    if (built_in) {
        for (int row = 1; row <= kBuiltInStampCount; ++row) {
            stamp_LoadBuiltIn(record, row);
            if (record_name(record) == name)
                return STAMP_DONE;
        }
        return stamp_LoadBuiltIn(record, 0);
    }
    std::vector<StoredStamp> stamps;
    int code = read_stamps(printer, context, seed_base, &stamps);
    if (code == STAMP_NO_KEY) {
        if (!stamp_IsBuiltInName(name))
            return STAMP_NO_KEY;
        return stamp_ReadStamp(printer, name, record, 1, context, seed_base);
    }
    if (code != STAMP_DONE)
        return code;
    const StoredStamp* found = find_exact(stamps, name);
    if (!found)
        return STAMP_MISSING;
    std::memcpy(record, found->record.data(), kStampRecordBytes);
    return STAMP_DONE;
}

int stamp_Exists(HANDLE printer, const WCHAR* name, DddContext* context, const WCHAR* seed_base)
{
    if (!name)
        return 0;
    std::vector<StoredStamp> stamps;
    if (read_stamps(printer, context, seed_base, &stamps) != STAMP_DONE)
        return 0;
    return find_exact(stamps, name) ? 1 : 0;
}

int stamp_FindStamp(HANDLE printer, const WCHAR* name, DddContext* context, int kind, const WCHAR* seed_base)
{
    if (!name)
        return STAMP_DONE;
    if (stamp_IsBuiltInName(name))
        return kind == 1 ? STAMP_BUILT_IN_NAME : STAMP_NAME_TAKEN;
    std::vector<StoredStamp> stamps;
    int code = read_stamps(printer, context, seed_base, &stamps);
    if (code != STAMP_DONE)
        return code;
    if (const StoredStamp* found = find_nocase(stamps, name)) {
        bool empty = record_text(found->record.data()).empty();
        if (kind == 1)
            return empty ? STAMP_NAME_TAKEN : STAMP_TAKEN_WITH_TEXT;
        if (kind == 2)
            return empty ? STAMP_TAKEN_EMPTY : STAMP_NAME_TAKEN;
        return STAMP_NAME_TAKEN;
    }
    return stamps.size() < kStampMaxCount ? STAMP_DONE : STAMP_NO_ROOM;
}

int stamp_WriteStamp(HANDLE printer, const BYTE* record, DddContext* context, const WCHAR* seed_base)
{
    if (!record)
        return STAMP_MISSING;
    std::u16string name = record_name(record);
    if (name.empty())
        return STAMP_MISSING;
    HKEY key = nullptr;
    std::vector<StoredStamp> stamps;
    int code = open_and_list(printer, context, seed_base, &key, &stamps);
    if (code != STAMP_DONE)
        return code;
    const StoredStamp* same = find_exact(stamps, name);
    // Value names are case-blind: a stamp named apart only by case would overwrite this one.
    if (!same && find_nocase(stamps, name))
        code = STAMP_NAME_TAKEN;
    else if (!same && stamps.size() >= kStampMaxCount)
        code = STAMP_NO_ROOM;
    else
        code = RegSetValueExW(key, same ? same->value_name.c_str() : name.c_str(), 0, REG_BINARY, record,
                              kStampRecordBytes) == ERROR_SUCCESS
                   ? STAMP_DONE
                   : STAMP_WRITE_FAILED;
    RegCloseKey(key);
    return code;
}

int stamp_DeleteStamp(HANDLE printer, const WCHAR* name, DddContext* context, const WCHAR* seed_base)
{
    if (!name)
        return STAMP_MISSING;
    if (stamp_IsBuiltInName(name))
        return STAMP_BUILT_IN;
    HKEY key = nullptr;
    std::vector<StoredStamp> stamps;
    int code = open_and_list(printer, context, seed_base, &key, &stamps);
    if (code == STAMP_ENUM_FAILED)
        return STAMP_DELETE_FAILED;
    if (code != STAMP_DONE)
        return code;
    const StoredStamp* found = find_exact(stamps, name);
    if (!found)
        code = STAMP_MISSING;
    else
        code = RegDeleteValueW(key, found->value_name.c_str()) == ERROR_SUCCESS ? STAMP_DONE : STAMP_DELETE_FAILED;
    RegCloseKey(key);
    return code;
}

int stamp_IsUnchanged(HANDLE printer, const BYTE* record, DddContext* context, const WCHAR* seed_base)
{
    if (!record)
        return STAMP_MISSING;
    std::vector<StoredStamp> stamps;
    int code = read_stamps(printer, context, seed_base, &stamps);
    if (code != STAMP_DONE)
        return code;
    const StoredStamp* found = find_exact(stamps, record_name(record));
    if (!found)
        return STAMP_NOT_STORED;
    const BYTE* stored = found->record.data();
    if (record_text(stored) != record_text(record))
        return STAMP_CHANGED;
    // The numbers at 196-215 (u32, u16, bool, u16, u16, bool with their padding).
    static const struct {
        DWORD offset, size;
    } kNumbers[] = {{196, 4}, {200, 2}, {204, 4}, {208, 2}, {210, 2}, {212, 4}};
    for (const auto& n : kNumbers)
        if (std::memcmp(stored + n.offset, record + n.offset, n.size) != 0)
            return STAMP_CHANGED;
    LOGFONTW a, b;
    std::memcpy(&a, stored + kStampFontOffset, sizeof a);
    std::memcpy(&b, record + kStampFontOffset, sizeof b);
    a.lfQuality = b.lfQuality = 0;
    a.lfFaceName[LF_FACESIZE - 1] = b.lfFaceName[LF_FACESIZE - 1] = 0;
    if (std::memcmp(&a, &b, offsetof(LOGFONTW, lfFaceName)) != 0 ||
        std::u16string(a.lfFaceName) != std::u16string(b.lfFaceName))
        return STAMP_CHANGED;
    // A bitmap stamp's scale and picture path count too.
    if (std::memcmp(stored + kStampScaleOffset, record + kStampScaleOffset, 2) != 0 ||
        load_wide_text(stored + kStampPathOffset, kStampPathBytes) !=
            load_wide_text(record + kStampPathOffset, kStampPathBytes))
        return STAMP_CHANGED;
    return STAMP_DONE;
}
