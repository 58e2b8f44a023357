// Window classes: the built-in ones and those the program registers.
#include <algorithm>
#include <cstring>

#include "platform/ui/common_controls.h"
#include "platform/ui/controls.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/window_table.h"
#include "platform/ui/list_state.h"
#include "platform/ui/scroll_state.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace ui_internal {
namespace {

// Keeps the one process-wide list of window classes and answers the Win32 class calls from it.
// Programs add records through register_class, the built-in ones come from kSystemClasses, and
// both paths end in add_class, which hands out the atoms. CreateWindowExW asks find_class for the
// record whose procedure and extra bytes a new window takes. The list is guarded by table_lock(),
// the same lock as the window table; find_class does not take it, so its caller must hold it while
// using the answer. register_system_classes has to run before a lookup, or the built-in names are
// not found.
struct Classes {
    std::vector<std::unique_ptr<WindowClass>> list;
    ATOM next_atom = 0xC000;
    bool system_registered = false;
};

// Allocated once and not deleted, so the list still stands while static objects are destroyed at
// exit.
Classes& classes()
{
    static Classes* c = new Classes;
    return *c;
}

// An atom travels in the low 16 bits of the name pointer, as MAKEINTATOM packs it: 0xC003 >> 16 is
// 0, while a real string address has higher bits set. Null counts as an atom too.
bool is_atom(LPCWSTR name)
{
    return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0;
}

bool same_name(const WindowClass& c, LPCWSTR name)
{
    if (is_atom(name))
        return c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    return win32::wide_compare_nocase(c.name, name) == 0;
}

// The built-in classes: name, procedure, extra bytes.
struct SystemClass {
    LPCWSTR name;
    WNDPROC proc;
    int window_extra;
};
const SystemClass kSystemClasses[] = {
    {WC_LISTBOX, listbox_proc, 0},
    {WC_COMBOBOX, combobox_proc, 0},
    {WC_SCROLLBAR, scroll_bar_proc, 0},
    {TRACKBAR_CLASSW, trackbar_proc, 0},
    {UPDOWN_CLASSW, updown_proc, 0},
    {WC_STATIC, static_proc, 0},
    {WC_BUTTON, button_proc, 0},
    {WC_EDIT, edit_proc, 0},
    {WC_DIALOG, dialog_proc, DLGWINDOWEXTRA},
    {WC_TABCONTROLW, tab_proc, 0},
    {TOOLTIPS_CLASSW, tooltip_proc, 0},
    {WC_TREEVIEWW, tree_view_proc, 0},
};

// Stores a copy, so the caller may build its record on the stack. Callers hold table_lock(), since
// the atom counter and the list change together.
ATOM add_class(const WindowClass& wc)
{
    Classes& c = classes();
    auto record = std::make_unique<WindowClass>(wc);
    record->atom = c.next_atom++;
    // Read now, because the move into the list leaves `record` empty.
    const ATOM atom = record->atom;
    c.list.push_back(std::move(record));
    return atom;
}

}  // namespace

void register_system_classes()
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    Classes& c = classes();
    // Tested under the lock, so two threads arriving together cannot add the built-in classes
    // twice.
    if (c.system_registered)
        return;
    c.system_registered = true;
    for (const SystemClass& s : kSystemClasses) {
        WindowClass wc;
        wc.name = s.name;
        wc.proc = s.proc;
        wc.window_extra = s.window_extra;
        wc.system = true;
        wc.style = CS_GLOBALCLASS;
        add_class(wc);
    }
}

// Each rank gets its own pass because the list is in order of registration: in a single pass the
// built-in classes, added first, would hide a program's class of the same name. The pointer
// returned is good until UnregisterClassW erases the record.
const WindowClass* find_class(LPCWSTR name, HINSTANCE instance)
{
    if (name == nullptr)
        return nullptr;
    const auto& list = classes().list;
    // The instance's own class first, then a global one, then the system's.
    for (const auto& c : list)
        if (!c->system && c->instance == instance && same_name(*c, name))
            return c.get();
    for (const auto& c : list)
        if (!c->system && (c->style & CS_GLOBALCLASS) && same_name(*c, name))
            return c.get();
    for (const auto& c : list)
        if (c->system && same_name(*c, name))
            return c.get();
    // A class of another instance: Windows would not find it, but no module here has
    // instances that differ for the same class, and finding it beats failing.
    for (const auto& c : list)
        if (same_name(*c, name))
            return c.get();
    return nullptr;
}

}  // namespace ui_internal

using namespace ui_internal;

namespace {

ATOM register_class(const WNDCLASSEXW& in)
{
    register_system_classes();
    // The atom test must come before the first character is read, since an atom is not an address.
    // A negative extra size is refused because CreateWindowExW converts it to an unsigned count,
    // where -1 would ask for a huge block.
    if (in.lpszClassName == nullptr || in.lpfnWndProc == nullptr || is_atom(in.lpszClassName) ||
        in.lpszClassName[0] == 0 || in.cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    // Built-in classes are left out of the duplicate check, so a program may register its own
    // class under a built-in name; find_class then prefers it for that instance.
    for (const auto& c : classes().list)
        if (!c->system && c->instance == in.hInstance && same_name(*c, in.lpszClassName)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    WindowClass wc;
    wc.name = in.lpszClassName;
    wc.style = in.style;
    wc.proc = in.lpfnWndProc;
    wc.window_extra = in.cbWndExtra;
    wc.instance = in.hInstance;
    wc.icon = in.hIcon;
    wc.cursor = in.hCursor;
    wc.background = in.hbrBackground;
    return add_class(wc);
}

}  // namespace

extern "C" ATOM RegisterClassExW(const WNDCLASSEXW* window_class)
{
    if (window_class == nullptr || window_class->cbSize != sizeof(WNDCLASSEXW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return register_class(*window_class);
}

extern "C" ATOM RegisterClassW(const WNDCLASSW* window_class)
{
    if (window_class == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Widened to the larger record so that both calls share register_class; the small icon, which
    // the older record lacks, is null.
    WNDCLASSEXW ex{sizeof(WNDCLASSEXW),         window_class->style,         window_class->lpfnWndProc,
                   window_class->cbClsExtra,    window_class->cbWndExtra,    window_class->hInstance,
                   window_class->hIcon,         window_class->hCursor,       window_class->hbrBackground,
                   window_class->lpszMenuName,  window_class->lpszClassName, nullptr};
    return register_class(ex);
}

extern "C" BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE instance)
{
    register_system_classes();
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    auto& list = classes().list;
    // Only the instance that registered a class can remove it; there is no fallback to other
    // instances as in find_class.
    auto it = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<WindowClass>& c) {
        return !c->system && c->instance == instance && same_name(*c, class_name);
    });
    if (it == list.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Windows of the class keep their procedure, so the record may go.
    list.erase(it);
    return TRUE;
}

extern "C" BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR class_name, WNDCLASSEXW* out)
{
    register_system_classes();
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    // The answer holds what register_class keeps: class extra bytes, menu name and small icon come
    // back as 0 or null, and the class name is the caller's own pointer, not the stored text.
    const WindowClass* c = find_class(class_name, instance);
    if (c == nullptr || out == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *out = WNDCLASSEXW{sizeof(WNDCLASSEXW), c->style,   c->proc,       0,       c->window_extra, c->instance,
                       c->icon,             c->cursor, c->background, nullptr, class_name,      nullptr};
    return TRUE;
}

extern "C" BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR class_name, WNDCLASSW* out)
{
    WNDCLASSEXW ex{};
    if (out == nullptr || !GetClassInfoExW(instance, class_name, &ex))
        return FALSE;
    *out = WNDCLASSW{ex.style,  ex.lpfnWndProc,   ex.cbClsExtra,    ex.cbWndExtra,   ex.hInstance,
                     ex.hIcon,  ex.hCursor,       ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
    return TRUE;
}

extern "C" int GetClassNameW(HWND window, LPWSTR buffer, int capacity)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (buffer == nullptr || capacity <= 0)
        return 0;
    // One place is kept for the terminator: with a capacity of 4, a six-character name is cut to 3
    // characters and 3 is returned.
    const int n = std::min<int>(capacity - 1, static_cast<int>(w->class_name.size()));
    std::memcpy(buffer, w->class_name.data(), static_cast<std::size_t>(n) * sizeof(WCHAR));
    buffer[n] = 0;
    return n;
}
