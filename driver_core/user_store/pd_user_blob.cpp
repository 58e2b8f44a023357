// Records kept in the current user's key of the printer: a size value and the whole record.
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/registry.h"

int WriteUserBlob(HANDLE printer, DddContext* context, const void* data, DWORD size, const WCHAR* base_name)
{
    if (!printer || !base_name || (!data && size))
        return 0;
    // The record goes first and its size last: a reader never takes a new size with an old
    // record, and one that finds them apart treats the record as missing.
    std::u16string size_name = std::u16string(base_name) + u"Size";
    return usr_WriteUserValue(printer, context, data, size, REG_BINARY, nullptr, base_name) &&
                   usr_WriteUserValue(printer, context, &size, sizeof size, REG_DWORD, nullptr, size_name.c_str())
               ? 1
               : 0;
}

int ReadUserBlob(HANDLE printer, DddContext* context, BYTE** buffer, DWORD* size, const WCHAR* base_name)
{
    if (!buffer || !size)
        return 0;
    *buffer = nullptr;
    *size = 0;
    if (!printer || !base_name)
        return 0;
    std::u16string size_name = std::u16string(base_name) + u"Size";
    DWORD stored = 0, length = 0;
    if (usr_ReadUserValue(printer, context, &stored, sizeof stored, nullptr, size_name.c_str(), &length) != 0 ||
        length != sizeof stored)
        return 0;
    BYTE* record = nullptr;
    DWORD record_bytes = 0;
    if (usr_ReadUserValueAlloc(printer, context, &record, &record_bytes, nullptr, base_name) != 0)
        return 0;
    int ok = 0;
    if (record_bytes == stored) {
        *buffer = static_cast<BYTE*>(GlobalAlloc(GPTR, stored ? stored : 1));
        if (*buffer) {
            std::memcpy(*buffer, record, stored);
            *size = stored;
            ok = 1;
        }
    }
    std::free(record);
    return ok;
}
