// The library's lookup tables: storage, device and job kinds, media sizes and supported models.
#pragma once

#include <cstddef>

struct PSWOidCode {
    const char* oid;
    int code;
};

struct PSWMediumSize {
    long code;
    long short_side;  // micrometres
    long long_side;
};

struct PSWSupportedModel {
    const char* sys_object_id;
    const char* model_name;  // null ends the table
};

extern const PSWOidCode PSWStorageTypeTable[8];
extern const PSWOidCode PSWDeviceTypeTable[38];
extern const PSWOidCode PSWJobKindTable[12];
extern const PSWMediumSize PSWMediumSizeTable[79];
extern const PSWSupportedModel PSWSupportedModelTable[2];

// The code of an OID text in a table (exact equality), 0 when absent or null.
int psw_lookup_code(const PSWOidCode* table, std::size_t rows, const char* oid);

template <std::size_t N>
int psw_lookup_code(const PSWOidCode (&table)[N], const char* oid)
{
    return psw_lookup_code(table, N, oid);
}

// True when text begins with prefix on a sub-identifier boundary: it ends there or goes on with ".".
bool psw_oid_has_prefix(const char* text, const char* prefix);

// Copies at most size - 1 characters of text (null counts as empty) and terminates.
void psw_copy_text(char* out, std::size_t size, const char* text);

template <std::size_t N>
void psw_copy_text(char (&out)[N], const char* text)
{
    psw_copy_text(out, N, text);
}
