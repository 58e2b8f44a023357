// The window table: creation and destruction, the tree, the longs, properties and texts.
#include <algorithm>
#include <cstring>

#include "platform/ui/window_table.h"
#include "platform/win32/thread.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace ui_internal {
namespace {

// Holds every window of the process in one map from handle to record and answers the Win32 calls
// on the tree, the longs, the properties and the texts. CreateWindowExW enters a record and then
// sends the creation messages; DestroyWindow clears owned windows, focus and activation before
// destroy_tree sends the closing messages and drops the records. One recursive lock guards the
// map, and find_window expects it to be held. Messages and callbacks go out after a function has
// released its own hold, so code that must survive one keeps handles and looks the record up
// again. A window's `parent` field and its parent's `children` list must change together.
struct Table {
    std::recursive_mutex lock;
    std::map<HWND, std::unique_ptr<Window>> windows;
    UINT_PTR next_handle = 0x10010;
};

// Not deleted at exit, so window calls made from static destructors still find a table.
Table& table()
{
    static Table* t = new Table;
    return *t;
}

constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

}  // namespace

std::recursive_mutex& table_lock()
{
    return table().lock;
}

// The record pointer is good only while the caller holds table_lock(); after a message has been
// sent the window may be gone and must be looked up again.
Window* find_window(HWND window)
{
    if (window == nullptr)
        return nullptr;
    auto it = table().windows.find(window);
    return it == table().windows.end() ? nullptr : it->second.get();
}

// How far the client area lies inside the window rectangle. By the sizes given in window.h, a
// captioned window answers 3, 25 (3 of frame, 22 of caption).
POINT client_offset(const Window& w)
{
    if (w.style & WS_CHILD)
        return {0, 0};
    int frame = (w.style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) ? kFrameWidth : 0;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set: a WS_POPUPWINDOW
    // window has only the border bit and gets a frame without a caption bar.
    int caption = (w.style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
    return {frame, frame + caption};
}

// Folds ASCII letters only, which lets callers compare class names exactly. An unknown window
// gives an empty string.
std::u16string upper_class(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    if (w == nullptr)
        return {};
    std::u16string name = w->class_name;
    for (char16_t& c : name)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return name;
}

// A bad handle answers 0, which is also the value of WS_OVERLAPPED, so 0 does not prove that the
// window is missing.
DWORD window_style(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    return w == nullptr ? 0 : w->style;
}

}  // namespace ui_internal

using namespace ui_internal;

namespace {

// The top-level window above a window (itself when it is one).
HWND root_of(HWND window)
{
    const Window* w = find_window(window);
    while (w != nullptr && (w->style & WS_CHILD) && w->parent != nullptr) {
        window = w->parent;
        w = find_window(window);
    }
    return window;
}

// Folds names to lower case so that lookups ignore case, and writes an atom as # and its decimal
// number: atom 50 becomes "#50", the same key as the string "#50".
std::u16string prop_key(LPCWSTR name)
{
    if ((reinterpret_cast<ULONG_PTR>(name) >> 16) == 0)
        return u"#" + win32::utf8_to_wide(std::to_string(reinterpret_cast<ULONG_PTR>(name)));
    std::u16string key = name;
    for (char16_t& c : key)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return key;
}

// Sends WM_DESTROY to the window and then to its children, then WM_NCDESTROY from the
// children up, and drops the records.
void destroy_tree(HWND window)
{
    std::vector<HWND> children;
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        Window* w = find_window(window);
        if (w == nullptr)
            return;
        // Makes a DestroyWindow call on this window from inside its own WM_DESTROY return at once
        // instead of starting a second teardown.
        w->destroying = true;
    }
    SendMessageW(window, WM_DESTROY, 0, 0);
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        // The children are read after WM_DESTROY, since the procedure may have changed them. The
        // list is copied because each child removes itself from the original as it goes.
        if (Window* w = find_window(window))
            children = w->children;
    }
    for (HWND child : children)
        destroy_tree(child);
    SendMessageW(window, WM_NCDESTROY, 0, 0);
    std::unique_ptr<Window> record;
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        // Looked up afresh, as a procedure may have removed the window during the messages above.
        auto it = table().windows.find(window);
        if (it == table().windows.end())
            return;
        record = std::move(it->second);
        table().windows.erase(it);
        // A top-level window has no parent record, and a parent being destroyed is still in the
        // table here, because its own record goes after its children's.
        if (Window* parent = find_window(record->parent)) {
            auto& list = parent->children;
            list.erase(std::remove(list.begin(), list.end(), window), list.end());
        }
    }
    // The control state goes outside the lock: its destructor may call back in.
    record.reset();
}

// The whole value must fit: with 8 extra bytes, index 0 takes a LONG_PTR, but index 4 does not,
// since 4 + 8 is more than 8.
bool extra_range(const Window& w, int index, std::size_t size)
{
    return index >= 0 && static_cast<std::size_t>(index) + size <= w.extra.size();
}

// The long of a window by index: the record field, or extra bytes of the given size.
bool read_long(const Window& w, int index, std::size_t size, LONG_PTR& value)
{
    switch (index) {
    // Pointer fields are refused at the 4-byte size, so GetWindowLongW on them fails with
    // ERROR_INVALID_INDEX rather than giving half a pointer.
    case GWLP_WNDPROC: value = reinterpret_cast<LONG_PTR>(w.proc); return size == sizeof(LONG_PTR);
    case GWLP_HINSTANCE: value = reinterpret_cast<LONG_PTR>(w.instance); return size == sizeof(LONG_PTR);
    case GWLP_HWNDPARENT:
        value = reinterpret_cast<LONG_PTR>((w.style & WS_CHILD) ? w.parent : w.owner);
        return size == sizeof(LONG_PTR);
    case GWLP_ID: value = w.id; return true;
    // Going through LONG extends the sign: a style with WS_POPUP (0x80000000) reads back as a
    // negative LONG_PTR, so test its bits after a cast to DWORD.
    case GWL_STYLE: value = static_cast<LONG>(w.style); return true;
    case GWL_EXSTYLE: value = static_cast<LONG>(w.ex_style); return true;
    case GWLP_USERDATA: value = w.user_data; return true;
    default:
        if (!extra_range(w, index, size))
            return false;
        if (size == sizeof(LONG)) {
            // Copied bytewise because an index need not be aligned for the type.
            LONG v;
            std::memcpy(&v, w.extra.data() + index, sizeof v);
            value = v;
        } else {
            std::memcpy(&value, w.extra.data() + index, sizeof value);
        }
        return true;
    }
}

bool write_long(Window& w, int index, std::size_t size, LONG_PTR value)
{
    switch (index) {
    case GWLP_WNDPROC:
        // A null procedure is refused, as every message to the window is meant for it.
        if (size != sizeof(LONG_PTR) || value == 0)
            return false;
        w.proc = reinterpret_cast<WNDPROC>(value);
        return true;
    case GWLP_HINSTANCE:
        if (size != sizeof(LONG_PTR))
            return false;
        w.instance = reinterpret_cast<HINSTANCE>(value);
        return true;
    case GWLP_HWNDPARENT:
        // A child's parent cannot be set here, only through SetParent, which also updates both
        // lists of children.
        if (size != sizeof(LONG_PTR) || (w.style & WS_CHILD))
            return false;
        w.owner = reinterpret_cast<HWND>(value);
        return true;
    case GWLP_ID: w.id = value; return true;
    case GWL_STYLE: w.style = static_cast<DWORD>(value); return true;
    case GWL_EXSTYLE: w.ex_style = static_cast<DWORD>(value); return true;
    case GWLP_USERDATA: w.user_data = value; return true;
    default:
        if (!extra_range(w, index, size))
            return false;
        if (size == sizeof(LONG)) {
            const LONG v = static_cast<LONG>(value);
            std::memcpy(w.extra.data() + index, &v, sizeof v);
        } else {
            std::memcpy(w.extra.data() + index, &value, sizeof value);
        }
        return true;
    }
}

LONG_PTR get_long(HWND window, int index, std::size_t size)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR value = 0;
    if (!read_long(*w, index, size, value)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return value;
}

// Reads the old value before writing; an index that cannot be read is not written either.
LONG_PTR set_long(HWND window, int index, std::size_t size, LONG_PTR value)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    Window* w = find_window(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    if (!read_long(*w, index, size, old) || !write_long(*w, index, size, value)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // An old value of 0 looks the same as failure, so the last error is cleared to let the caller
    // tell them apart.
    SetLastError(ERROR_SUCCESS);
    return old;
}

}  // namespace

extern "C" HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y,
                                int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    // Must come before find_class, or the first window of a built-in class would find no class.
    register_system_classes();
    HWND handle = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        const WindowClass* wc = find_class(class_name, instance);
        if (wc == nullptr) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        Window* parent_record = find_window(parent);
        if (parent != nullptr && parent_record == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if ((style & WS_CHILD) && parent_record == nullptr) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        auto w = std::make_unique<Window>();
        // Handles start at 0x10010 and rise by 0x10 (0x10020 comes next). They are not reused, so
        // a stale handle finds no record instead of another window's.
        handle = reinterpret_cast<HWND>(table().next_handle);
        table().next_handle += 0x10;
        w->handle = handle;
        w->class_name = wc->name;
        w->proc = wc->proc;
        w->instance = instance;
        w->style = style;
        w->ex_style = ex_style;
        w->extra.assign(static_cast<std::size_t>(wc->window_extra), 0);
        w->thread = std::this_thread::get_id();
        w->thread_id = GetCurrentThreadId();
        // A default x overrides y as well, and a default width overrides the height, whatever was
        // passed for them.
        if (x == CW_USEDEFAULT) {
            x = 0;
            y = 0;
        }
        if (width == CW_USEDEFAULT) {
            width = kDefaultWidth;
            height = kDefaultHeight;
        }
        w->rect = {x, y, x + width, y + height};
        if (style & WS_CHILD) {
            w->parent = parent;
            // For a child the menu argument carries the control id, not a menu handle.
            w->id = reinterpret_cast<LONG_PTR>(menu);
            parent_record->children.push_back(handle);
        } else if (parent != nullptr) {
            // A top-level window is owned by the top-level window above the one given.
            w->owner = root_of(parent);
        }
        // Entered before any message is sent, so that the procedure can already use the handle
        // during WM_NCCREATE.
        table().windows[handle] = std::move(w);
    }
    // The record lists height, width, y, x in that order, and carries the values left after
    // CW_USEDEFAULT has been replaced.
    CREATESTRUCTW create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), window_name,
                         class_name, ex_style};
    // WM_CREATE is sent only if WM_NCCREATE was accepted. A window that refuses either still
    // receives WM_DESTROY and WM_NCDESTROY from destroy_tree.
    if (!SendMessageW(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
        SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        // The window refused itself; its procedure has said why, if anything.
        destroy_tree(handle);
        return nullptr;
    }
    return handle;
}

extern "C" BOOL DestroyWindow(HWND window)
{
    std::vector<HWND> owned;
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        Window* w = find_window(window);
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (w->destroying)
            return TRUE;
        // Only handles are collected, because destroying the owned windows changes the map and
        // must not happen while it is being walked.
        for (const auto& [handle, record] : table().windows)
            if (record->owner == window && !(record->style & WS_CHILD))
                owned.push_back(handle);
    }
    // Owned windows go first, and the focus leaves before anything is destroyed.
    for (HWND h : owned)
        DestroyWindow(h);
    // Asked after the owned windows are gone, since their procedures may have moved the focus. A
    // focus on any descendant counts too.
    HWND focus = GetFocus();
    if (focus != nullptr && (focus == window || IsChild(window, focus)))
        SetFocus(nullptr);
    if (GetActiveWindow() == window)
        SetActiveWindow(nullptr);
    destroy_tree(window);
    return TRUE;
}

extern "C" BOOL IsWindow(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    return find_window(window) != nullptr ? TRUE : FALSE;
}

extern "C" HWND GetParent(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Null is a valid answer for a top-level window without an owner; the last error is set only
    // for a bad handle.
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

extern "C" HWND SetParent(HWND child, HWND new_parent)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    Window* w = find_window(child);
    Window* p = find_window(new_parent);
    if (w == nullptr || (new_parent != nullptr && p == nullptr)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The child leaves its old list before joining the new one, and joins at the end, so even
    // setting the same parent again makes it the last sibling. Style and rectangle stay as they
    // were, so the same coordinates now count from the new parent.
    HWND old = w->parent;
    if (Window* old_record = find_window(old)) {
        auto& list = old_record->children;
        list.erase(std::remove(list.begin(), list.end(), child), list.end());
    }
    w->parent = new_parent;
    if (p != nullptr)
        p->children.push_back(child);
    return old;
}

extern "C" HWND GetAncestor(HWND window, UINT flags)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    if (w == nullptr)
        return nullptr;
    switch (flags) {
    case GA_PARENT: return (w->style & WS_CHILD) ? w->parent : nullptr;
    case GA_ROOT: return root_of(window);
    case GA_ROOTOWNER: {
        HWND h = root_of(window);
        // Climbs by turns to the owner and to that owner's top-level window: from a message box
        // over a dialog over a main window it ends at the main window. root_of is needed because
        // an owner set through GWLP_HWNDPARENT is stored as given and may be a child.
        for (const Window* r = find_window(h); r != nullptr && r->owner != nullptr; r = find_window(h))
            h = root_of(r->owner);
        return h;
    }
    default: return nullptr;
    }
}

extern "C" HWND GetWindow(HWND window, UINT command)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (command == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (command == GW_OWNER)
        return (w->style & WS_CHILD) ? nullptr : w->owner;
    const Window* parent = find_window(w->parent);
    if (parent == nullptr || !(w->style & WS_CHILD))
        return nullptr;  // top-level windows have no order here
    const auto& siblings = parent->children;
    // A child is found here because creation and SetParent keep its parent field and this list in
    // step; the cases below rely on that.
    auto it = std::find(siblings.begin(), siblings.end(), window);
    switch (command) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return (it + 1) == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

// The climb stops at the first window without WS_CHILD, so ownership does not count, and a window
// is not its own child.
extern "C" BOOL IsChild(HWND parent, HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    while (w != nullptr && (w->style & WS_CHILD)) {
        if (w->parent == parent)
            return TRUE;
        w = find_window(w->parent);
    }
    return FALSE;
}

extern "C" BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param)
{
    std::vector<HWND> all;
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        std::vector<HWND> stack;
        // Children are pushed in reverse so that the first made is popped first. With children P
        // and Q, where P has a child R, the order is P, R, Q.
        if (const Window* w = find_window(parent))
            stack.assign(w->children.rbegin(), w->children.rend());
        while (!stack.empty()) {
            HWND h = stack.back();
            stack.pop_back();
            all.push_back(h);
            if (const Window* w = find_window(h))
                stack.insert(stack.end(), w->children.rbegin(), w->children.rend());
        }
    }
    // The callbacks work from the list taken above: windows destroyed meanwhile are skipped, and
    // new ones are not visited. An unknown parent gives an empty list and TRUE.
    for (HWND h : all)
        if (IsWindow(h) && !callback(h, param))
            return FALSE;
    return TRUE;
}

extern "C" LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    return get_long(window, index, sizeof(LONG_PTR));
}

extern "C" LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    return set_long(window, index, sizeof(LONG_PTR), value);
}

extern "C" LONG GetWindowLongW(HWND window, int index)
{
    // The 4-byte size applies to extra bytes as well; ids and user data are cut to their low 32
    // bits.
    return static_cast<LONG>(get_long(window, index, sizeof(LONG)));
}

extern "C" LONG SetWindowLongW(HWND window, int index, LONG value)
{
    return static_cast<LONG>(set_long(window, index, sizeof(LONG), value));
}

extern "C" BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    Window* w = find_window(window);
    if (w == nullptr || name == nullptr) {
        SetLastError(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string key = prop_key(name);
    // Setting a name again replaces its value, so each key occurs once and the lookups can stop at
    // the first match.
    for (auto& [k, v] : w->props)
        if (k == key) {
            v = data;
            return TRUE;
        }
    w->props.emplace_back(key, data);
    return TRUE;
}

// Null means a bad window, a missing name or a stored null alike, and no last error is set.
extern "C" HANDLE GetPropW(HWND window, LPCWSTR name)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    if (w == nullptr || name == nullptr)
        return nullptr;
    const std::u16string key = prop_key(name);
    for (const auto& [k, v] : w->props)
        if (k == key)
            return v;
    return nullptr;
}

extern "C" HANDLE RemovePropW(HWND window, LPCWSTR name)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    Window* w = find_window(window);
    if (w == nullptr || name == nullptr)
        return nullptr;
    const std::u16string key = prop_key(name);
    for (auto it = w->props.begin(); it != w->props.end(); ++it)
        if (it->first == key) {
            // The value is handed back and only the entry is dropped; releasing whatever it refers
            // to is up to the caller.
            HANDLE data = it->second;
            w->props.erase(it);
            return data;
        }
    return nullptr;
}

extern "C" BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Sent as a message so that a subclassing procedure sees the change. A null text is passed on
    // as an empty one.
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : u"")) ? TRUE
                                                                                                       : FALSE;
}

extern "C" int GetWindowTextW(HWND window, LPWSTR buffer, int capacity)
{
    if (buffer == nullptr || capacity <= 0)
        return 0;
    // Emptied first, so the caller gets a terminated string even if the window is bad or its
    // procedure writes nothing.
    buffer[0] = 0;
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(capacity),
                                         reinterpret_cast<LPARAM>(buffer)));
}

extern "C" int GetWindowTextLengthW(HWND window)
{
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The length leaves out the terminator, so a buffer for GetWindowTextW needs one place more.
    return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}
