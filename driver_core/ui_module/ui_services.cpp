// Process attach of the user-interface module, unit conversions and the keyed list.
#include "driver_core/ui_module/ui_services.h"

#include <map>
#include <mutex>

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_default_pass.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/base/runtime_locale.h"
#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/system_info.h"

namespace {

std::mutex g_pages_mutex;
std::map<HWND, SheetState*> g_pages;

// The exponent form of 392 to 403: base 1, 256 or 65536 by position in each group of three.
LONGLONG exponent_base(WORD func_id)
{
    static const LONGLONG kBases[] = {1, 256, 65536};
    return kBases[(func_id - 392) % 3];
}

bool is_tenths(WORD func_id)
{
    return func_id == 268 || func_id == 269 || func_id == 311 || func_id == 324 || func_id == 1856;
}

}  // namespace

int DllInitialize(HINSTANCE module, DWORD reason)
{
    if (reason == DLL_PROCESS_ATTACH) {
        if (!rt_CreateLocks(RT_MODULE_USER_INTERFACE))
            return 0;
        SetModuleHandle(module);
        rt_InstallLocaleServices();
        // The default pass runs the setting rules, which see the user's stamps, from the first export on.
        rule_RegisterEngine();
        stamp_RegisterRuleServices();
        return 1;
    }
    if (reason == DLL_PROCESS_DETACH) {
        dm_SetRuleEngine(nullptr);
        rule_SetStampServices(nullptr);
        rt_DeleteLocks();
    }
    return 1;
}

ResourceBracket::ResourceBracket()
{
    LoadResourceModule();
}

ResourceBracket::~ResourceBracket()
{
    ReleaseResourceModule();
}

int FreeValueRecord(void* block)
{
    if (block == nullptr)
        return 0;
    GlobalFree(block);
    return 1;
}

SheetState* GetPageSheetState(HWND page)
{
    std::lock_guard<std::mutex> lock(g_pages_mutex);
    auto it = g_pages.find(page);
    return it != g_pages.end() ? it->second : nullptr;
}

void ui_SetPageSheetState(HWND page, SheetState* state)
{
    std::lock_guard<std::mutex> lock(g_pages_mutex);
    if (state != nullptr)
        g_pages[page] = state;
    else
        g_pages.erase(page);
}

int GetUnitFlags(SheetState* state, DWORD flags[2])
{
    if (state == nullptr || flags == nullptr)
        return 0;
    WCHAR measure[4];
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4) <= 0)
        return 0;
    const bool us_units = measure[0] == u'1';
    flags[0] = ddd_HasModelFlag(state->ddd, 0xFFFF0000u + 34) && us_units ? 1 : 0;
    flags[1] = ddd_HasModelFlag(state->ddd, 0xFFFF0000u + 35) ? 1 : 0;
    return 1;
}

int ConvertUnitValue(int direction, WORD func_id, int value_type, LONG value, LONG* out)
{
    if (out == nullptr)
        return 0;
    const bool exponent = func_id >= 392 && func_id <= 403;
    if ((!exponent && !is_tenths(func_id)) || (direction != 1 && direction != 2)) {
        *out = value;
        return 0;
    }
    if (!exponent && func_id != 1856)
        value = static_cast<SHORT>(value);  // these are stored as signed 16-bit
    if (!exponent) {
        *out = direction == 2 ? value / 10 : value * 10;
        return 1;
    }
    const LONGLONG base = exponent_base(func_id);
    if (direction == 2) {
        if (value < base) {
            *out = -4;
            return 1;
        }
        int e = -3;
        while ((base << (e + 3)) < value && e < 28)
            ++e;
        *out = e;
        return 1;
    }
    // Shown to stored: -4 stands for anything below the base.
    *out = value <= -4 ? 0 : static_cast<LONG>(base << (value + 3 > 30 ? 30 : value + 3));
    return 1;
}

LONG ClampAdjustValue(LONG value_mm, WORD func_id)
{
    LONG inch = MmToInch(value_mm);
    if (func_id == 268 || func_id == 269 || func_id == 324) {
        if (inch > 19)
            inch = 19;
        if (inch < -19)
            inch = -19;
    }
    return inch;
}

int KeyedListAdd(KeyedList* list, ULONGLONG key, ULONGLONG subkey, void* data)
{
    if (list == nullptr || data == nullptr)
        return 0;
    auto* node = static_cast<KeyedListNode*>(GlobalAlloc(GPTR, sizeof(KeyedListNode)));
    if (node == nullptr)
        return 0;
    *node = {key, subkey, data, list->head};
    list->head = node;
    ++list->count;
    return 1;
}

void* KeyedListFirst(KeyedList* list, KeyedListNode** iterator)
{
    if (list == nullptr || list->head == nullptr) {
        if (iterator != nullptr)
            *iterator = nullptr;
        return nullptr;
    }
    if (iterator != nullptr)
        *iterator = list->head->next;
    return list->head->data;
}

void* KeyedListNext(KeyedListNode* iterator, KeyedListNode** next)
{
    if (iterator == nullptr) {
        if (next != nullptr)
            *next = nullptr;
        return nullptr;
    }
    if (next != nullptr)
        *next = iterator->next;
    return iterator->data;
}

void* KeyedListGetAt(KeyedList* list, int index)
{
    if (list == nullptr || index < 0 || index >= list->count)
        return nullptr;
    // The head is the newest node: the index-th added lies count - 1 - index nodes in.
    KeyedListNode* node = list->head;
    for (int steps = list->count - 1 - index; node != nullptr && steps > 0; --steps)
        node = node->next;
    return node != nullptr ? node->data : nullptr;
}

void KeyedListFree(KeyedList* list)
{
    if (list == nullptr)
        return;
    for (KeyedListNode* node = list->head; node != nullptr;) {
        KeyedListNode* next = node->next;
        GlobalFree(node);
        node = next;
    }
    list->head = nullptr;
    list->count = 0;
}
