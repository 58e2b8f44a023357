// Fuzzes the resource container reader and a module's string lookups over it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win32/resource_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Containers are read from 4-byte aligned memory, as modules keep them.
    std::vector<uint32_t> aligned((size + 3) / 4);
    std::memcpy(aligned.data(), data, size);
    const auto* bytes = reinterpret_cast<const BYTE*>(aligned.data());
    win32::ResourceTable table;
    if (!win32::resource_table_parse(bytes, size, table))
        return 0;
    for (DWORD i = 0; i < table.count; ++i) {
        const ResourceTableEntry& e = table.entries[i];
        if (e.offset > size || e.size > size - e.offset)
            __builtin_trap();
        const ResourceTableEntry* found = win32::resource_table_find(table, e.type, e.name);
        if (found == nullptr)
            __builtin_trap();
        // Touch every byte the entry claims, so that a bad bound shows under the sanitizers.
        volatile BYTE sum = 0;
        for (DWORD k = 0; k < found->size; ++k)
            sum = static_cast<BYTE>(sum + table.base[found->offset + k]);
    }
    return 0;
}
