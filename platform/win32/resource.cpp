// String and binary resources looked up in a module's resource container.
#include "platform/win32/resource.h"

#include <cstring>

#include "platform/win32/last_error.h"
#include "platform/win32/resource_table.h"

namespace {

// Resolves strings and binary resources to places inside a module's own resource container,
// without keeping state between calls. Each lookup parses the container afresh, and a null module
// stands for the program itself. A found resource's handle is the address of its table entry,
// which LoadResource and SizeofResource check against the module's table before they read it.
// Callers go from a Find function to LoadResource and then LockResource, and the pointer they end
// with leads into the container, not to a copy.
bool table_of(HMODULE module, win32::ResourceTable& table)
{
    const BYTE* bytes = nullptr;
    std::size_t size = 0;
    if (!win32::module_resources(module != nullptr ? module : GetModuleHandleW(nullptr), &bytes, &size) ||
        !win32::resource_table_parse(bytes, size, table)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int capacity)
{
    if (buffer == nullptr || capacity < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    win32::ResourceTable table;
    const ResourceTableEntry* entry = nullptr;
    if (table_of(module, table))
        entry = win32::resource_table_find(table, win32::kResourceTypeString, id);
    // Sizes are in bytes and no terminator is stored, so 10 bytes of data give a length of 5.
    const int length = entry != nullptr ? static_cast<int>(entry->size / sizeof(WCHAR)) : 0;
    if (entry == nullptr)
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    if (capacity == 0) {
        *reinterpret_cast<const WCHAR**>(buffer) =
            entry != nullptr ? reinterpret_cast<const WCHAR*>(table.base + entry->offset) : nullptr;
        return length;
    }
    // One place is kept for the terminator: a string of 5 with capacity 5 copies 4, with capacity
    // 6 all 5.
    const int copied = length < capacity ? length : capacity - 1;
    // A missing entry has length 0, so this test also keeps the null entry from being read.
    if (copied > 0)
        std::memcpy(buffer, table.base + entry->offset, static_cast<std::size_t>(copied) * sizeof(WCHAR));
    buffer[copied] = 0;
    return copied;
}

extern "C" HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language)
{
    // Names and types must be numbers below 65536 carried in the pointer; a real string pointer is
    // refused, since the container has no names in text.
    if (!IS_INTRESOURCE(type) || !IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    win32::ResourceTable table;
    if (!table_of(module, table))
        return nullptr;
    const DWORD type_id = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(type));
    const DWORD name_id = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(name));
    const ResourceTableEntry* entry = language == 0
                                          ? win32::resource_table_find(table, type_id, name_id)
                                          : win32::resource_table_find_language(table, type_id, name_id, language);
    if (entry == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The handle points into the container itself, so it outlives the local table view.
    return reinterpret_cast<HRSRC>(const_cast<ResourceTableEntry*>(entry));
}

extern "C" HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    // The two functions take type and name in opposite order, hence the swap.
    return FindResourceExW(module, type, name, 0);
}

namespace {

// The entry a resource handle points at, checked to lie in the module's own table.
const ResourceTableEntry* entry_of(HMODULE module, HRSRC resource, win32::ResourceTable& table)
{
    if (resource == nullptr || !table_of(module, table))
        return nullptr;
    const auto* entry = reinterpret_cast<const ResourceTableEntry*>(resource);
    // A handle from another module's table falls outside this range and is refused before its
    // fields are read.
    if (entry < table.entries || entry >= table.entries + table.count) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return entry;
}

}  // namespace

extern "C" HGLOBAL LoadResource(HMODULE module, HRSRC resource)
{
    win32::ResourceTable table;
    const ResourceTableEntry* entry = entry_of(module, resource, table);
    return entry != nullptr ? const_cast<BYTE*>(table.base + entry->offset) : nullptr;
}

extern "C" LPVOID LockResource(HGLOBAL loaded)
{
    // LoadResource already gave the address of the data, so there is nothing left to do.
    return loaded;
}

extern "C" DWORD SizeofResource(HMODULE module, HRSRC resource)
{
    win32::ResourceTable table;
    const ResourceTableEntry* entry = entry_of(module, resource, table);
    // An empty resource also answers 0, so 0 alone does not tell a failure.
    return entry != nullptr ? entry->size : 0;
}

extern "C" BOOL FreeResource(HGLOBAL loaded)
{
    return FALSE;  // resources live as long as their module
}
