// The settings item library bound at run time, and the settings core's single-setting access of
// the rendering build over it: the rendering module carries no item dictionary of its own.
#include "render/base/settings_binding.h"

#include <atomic>
#include <cstdarg>
#include <cstring>

#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/base/setting_access.h"
#include "driver_core/base/trace.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/win32/resource.h"
#include "settings_items/item_types.h"

namespace {

using GetValueFn = WORD (*)(WORD func_id, const void* devmode, const void* settings_block, WORD* out_type,
                            LONG* out_length, void* out_value, WORD* out_area);
using SetValueFn = WORD (*)(WORD func_id, void* devmode, void* settings_block, WORD type, LONG size,
                            const void* value);

// One binding a process. The entry points change only when the last reference goes, after the
// PDEV that used them is gone, so reads take them without the lock.
struct Binding {
    HMODULE library = nullptr;
    std::atomic<GetValueFn> get{nullptr};
    std::atomic<SetValueFn> set{nullptr};
    WORD references = 0;
};

Binding g_binding;

struct BindingLock {
    BindingLock() { EnterLock(rt_LockFor(RT_LOCK_ITEM_LIBRARY)); }
    ~BindingLock() { LeaveLock(rt_LockFor(RT_LOCK_ITEM_LIBRARY)); }
};

// The library's path: the module directory and string 32766 of the module; false when either
// cannot be had or they do not fit.
bool library_path(HMODULE module, WCHAR (&path)[MAX_PATH])
{
    WCHAR name[MAX_PATH];
    const int name_length = LoadStringW(module, RT_STR_ITEM_LIBRARY_NAME, name, MAX_PATH);
    if (name_length <= 0 || !GetModuleDirectory(path, sizeof path))
        return false;
    const std::size_t directory_length = std::char_traits<char16_t>::length(path);
    if (directory_length + static_cast<std::size_t>(name_length) >= MAX_PATH)
        return false;
    std::memcpy(path + directory_length, name, (static_cast<std::size_t>(name_length) + 1) * sizeof(WCHAR));
    return true;
}

}  // namespace

bool dmb_Bind(HMODULE module)
{
    BindingLock lock;
    if (g_binding.references > 0) {
        ++g_binding.references;
        return true;
    }
    if (!module)
        return false;
    WCHAR path[MAX_PATH];
    if (!library_path(module, path))
        return false;
    HMODULE library = LoadLibraryW(path);
    if (!library)
        return false;
    auto get = win32::proc_as<GetValueFn>(GetProcAddress(library, "dma_GetValue"));
    auto set = win32::proc_as<SetValueFn>(GetProcAddress(library, "dma_SetValue"));
    if (!get || !set) {
        FreeLibrary(library);
        return false;
    }
    g_binding.library = library;
    g_binding.get = get;
    g_binding.set = set;
    g_binding.references = 1;
    return true;
}

void dmb_Unbind()
{
    BindingLock lock;
    if (g_binding.references == 0 || --g_binding.references > 0)
        return;
    g_binding.get = nullptr;
    g_binding.set = nullptr;
    if (g_binding.library)
        FreeLibrary(g_binding.library);
    g_binding.library = nullptr;
}

WORD dmb_GetValue(WORD func_id, const void* devmode, const void* settings_block, WORD* out_type, LONG* out_length,
                  void* out_value)
{
    WORD code = ITEM_FAILURE;
    if (dm_AnswerConstantItem(func_id, out_type, out_length, out_value, &code))
        return code;
    GetValueFn get = g_binding.get;
    if (!get)
        return ITEM_FAILURE;
    WORD area = 0;
    try {
        code = get(func_id, devmode, settings_block, out_type, out_length, out_value, &area);
    } catch (...) {
        log_Print(u"An exception occurred in dma_GetValue. wFuncID[0x%04x]", func_id);
        if (out_type)
            *out_type = VALUE_BOOL;
        return ITEM_FAILURE;
    }
    if (code == ITEM_DONE && out_type && (*out_type == VALUE_WTEXT || *out_type == VALUE_LOGFONT))
        dm_OffsetToPointer(area, devmode, settings_block, out_value);
    return code;
}

WORD dmb_SetValue(WORD func_id, void* devmode, void* settings_block, WORD type, LONG length, const void* value)
{
    SetValueFn set = g_binding.set;
    return set ? set(func_id, devmode, settings_block, type, length, value) : ITEM_FAILURE;
}

int dmb_SetValueV(void* devmode, void* settings_block, WORD func_id, WORD type, LONG length, ...)
{
    // The argument is read in its promoted width: a pointer for texts and records, else the
    // number's own width.
    ULONG_PTR cell = 0;
    va_list args;
    va_start(args, length);
    if (type == VALUE_WTEXT || type == VALUE_LOGFONT)
        cell = reinterpret_cast<ULONG_PTR>(va_arg(args, const void*));
    else if (length > 4)
        cell = va_arg(args, ULONG_PTR);
    else
        cell = static_cast<ULONG_PTR>(static_cast<unsigned>(va_arg(args, int)));
    va_end(args);
    return dm_SetValueV(devmode, settings_block, func_id, type, length, cell);
}

// The settings core of this module reads and writes through the binding.

WORD dm_GetValue(WORD func_id, const void* devmode, const void* settings_block, WORD* out_type, LONG* out_length,
                 void* out_value)
{
    return dmb_GetValue(func_id, devmode, settings_block, out_type, out_length, out_value);
}

WORD dm_SetValue(WORD func_id, void* devmode, void* settings_block, WORD type, LONG size, const void* value)
{
    return dmb_SetValue(func_id, devmode, settings_block, type, size, value);
}

WORD dm_GetStoredType(WORD, const void*, const void*)
{
    return 0;
}
