// Accelerator tables and the recorded system menu.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "platform/ui/menus.h"
#include "platform/ui/window_table.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/last_error.h"

using namespace ui_internal;

namespace {

// Turns accelerator resources into heap tables and key messages into WM_COMMAND, and keeps track
// of which system menu items a window has lost. Tables are reached through g_tables under
// g_tables_lock, from loading until DestroyAcceleratorTable frees them. The system menu has no
// object of its own: GetSystemMenu derives a handle from the window's, and DeleteMenu undoes that
// and notes the item in the window's record, under the window table's lock.
constexpr BYTE kLastEntry = 0x80;
// Of the eight bytes, the flags are read at 0, the key at 2 and the command at 4; the last two are
// not read.
constexpr std::size_t kResourceEntrySize = 8;

struct AcceleratorTable {
    std::vector<ACCEL> entries;
};

// Tables handed out and not yet destroyed, so a stale handle is refused.
std::mutex g_tables_lock;
std::set<AcceleratorTable*> g_tables;

// The caller must hold g_tables_lock and keep it while using the table. The handle is only
// compared with known addresses, so a wrong one is not dereferenced.
AcceleratorTable* live_table(HACCEL handle)
{
    auto* table = reinterpret_cast<AcceleratorTable*>(handle);
    return g_tables.count(table) != 0 ? table : nullptr;
}

// A system menu's handle is its window's handle with the low bit set.
HMENU system_menu_of(HWND window)
{
    // Works only while window handles are even: 0x1000 becomes 0x1001, and DeleteMenu clears the
    // bit to find the window again.
    return reinterpret_cast<HMENU>(reinterpret_cast<ULONG_PTR>(window) | 1);
}

}  // namespace

extern "C" HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name)
{
    HRSRC resource = FindResourceW(instance, name, RT_ACCELERATOR);
    const auto* bytes = resource != nullptr ? static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)))
                                            : nullptr;
    const DWORD size = resource != nullptr ? SizeofResource(instance, resource) : 0;
    if (bytes == nullptr || size < kResourceEntrySize) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto table = std::make_unique<AcceleratorTable>();
    // Stops at the marked last entry or where a whole entry no longer fits: 20 bytes give entries
    // at 0 and 8, as 16 + 8 exceeds 20.
    for (std::size_t at = 0; at + kResourceEntrySize <= size; at += kResourceEntrySize) {
        const BYTE flags = bytes[at];
        // The end mark belongs to the resource format and is removed from the flags, so 0x81 is
        // kept as 0x01.
        table->entries.push_back(ACCEL{static_cast<BYTE>(flags & ~kLastEntry),
                                       load16(bytes + at + 2), load16(bytes + at + 4)});
        if (flags & kLastEntry)
            break;
    }
    std::lock_guard<std::mutex> guard(g_tables_lock);
    AcceleratorTable* made = table.release();
    g_tables.insert(made);
    return reinterpret_cast<HACCEL>(made);
}

extern "C" BOOL DestroyAcceleratorTable(HACCEL handle)
{
    std::lock_guard<std::mutex> guard(g_tables_lock);
    AcceleratorTable* table = live_table(handle);
    if (table == nullptr)
        return FALSE;
    g_tables.erase(table);
    delete table;
    return TRUE;
}

extern "C" int CopyAcceleratorTableW(HACCEL handle, ACCEL* entries, int capacity)
{
    std::lock_guard<std::mutex> guard(g_tables_lock);
    AcceleratorTable* table = live_table(handle);
    if (table == nullptr)
        return 0;
    const int count = static_cast<int>(table->entries.size());
    // Without a buffer the answer is the full count, whatever the capacity. With one it is the
    // number copied: 5 entries and a capacity of 3 give 3.
    if (entries == nullptr)
        return count;
    const int copied = std::min(count, capacity);
    std::copy_n(table->entries.begin(), copied, entries);
    return copied;
}

extern "C" int TranslateAcceleratorW(HWND window, HACCEL handle, const MSG* msg)
{
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN && msg->message != WM_CHAR))
        return 0;
    WORD command = 0;
    bool found = false;
    {
        std::lock_guard<std::mutex> guard(g_tables_lock);
        AcceleratorTable* table = live_table(handle);
        if (table == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        for (const ACCEL& a : table->entries) {
            if (a.fVirt & (FSHIFT | FCONTROL | FALT))
                continue;  // no modifier key is ever down
            const bool virtual_key = (a.fVirt & FVIRTKEY) != 0;
            // Virtual keys are compared on key-down messages and character entries on WM_CHAR, so
            // one keystroke that produces both messages does not match the same entry twice.
            // Characters are compared exactly, so a and A differ.
            const bool matches = virtual_key ? msg->message != WM_CHAR && msg->wParam == a.key
                                             : msg->message == WM_CHAR && msg->wParam == a.key;
            if (matches) {
                command = a.cmd;
                found = true;
                break;
            }
        }
    }
    if (!found || !IsWindow(window))
        return 0;
    // Sent after g_tables_lock is released: the window procedure may call these functions again,
    // and a std::mutex cannot be locked twice by one thread. The high word 1 marks an accelerator,
    // so command 100 arrives as 0x10064.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(command, 1), 0);
    return 1;
}

extern "C" HMENU GetSystemMenu(HWND window, BOOL revert)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    Window* w = find_window(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Reverting forgets the recorded deletions and answers null even on success, as Win32 does; no
    // error is set here.
    if (revert) {
        w->system_menu_deleted.clear();
        return nullptr;
    }
    return system_menu_of(window);
}

extern "C" BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    const auto value = reinterpret_cast<ULONG_PTR>(menu);
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    // An even value is not a system menu handle and is refused like an unknown window. Items are
    // recorded by command id only, so MF_BYPOSITION is refused too.
    Window* w = (value & 1) != 0 ? find_window(reinterpret_cast<HWND>(value & ~ULONG_PTR{1})) : nullptr;
    if (w == nullptr || (flags & MF_BYPOSITION)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (std::find(w->system_menu_deleted.begin(), w->system_menu_deleted.end(), position) !=
        w->system_menu_deleted.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);  // already gone
        return FALSE;
    }
    w->system_menu_deleted.push_back(position);
    return TRUE;
}

namespace ui {

std::vector<UINT> system_menu_deleted(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    // Hands out a copy made under the lock. An unknown window and one with nothing deleted both
    // give an empty list.
    return w != nullptr ? w->system_menu_deleted : std::vector<UINT>{};
}

}  // namespace ui
