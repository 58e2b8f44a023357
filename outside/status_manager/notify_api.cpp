// Change notifications: a posted window message or a signalled event per changed value.
#include <dlfcn.h>

#include <string>

#include "outside/status_manager/session.h"
#include "outside/status_manager/value_store.h"
#include "platform/win32/sync.h"
#include "platform/win32/wide_string.h"

namespace status_manager {
namespace {

using PostMessageFunction = BOOL (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Windows live in the program's window layer; it is found when the process has one.
BOOL post_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The lookup runs once, on the first post, and its result, found or null, is kept for the life
    // of the process.
    static auto post = reinterpret_cast<PostMessageFunction>(dlsym(RTLD_DEFAULT, "PostMessageW"));
    return post != nullptr ? post(window, message, wparam, lparam) : FALSE;
}

// Splits at ';' and turns each non-empty name into its value file name, keeping the order, because
// callers pair names with messages or events by index. A count of 0 sets no limit: "A;;B;C" gives
// three names with count 0 and the first two, A and B, with count 2.
std::vector<std::string> split_names(const std::string& names, DWORD count)
{
    std::vector<std::string> out;
    std::string name;
    // The added ';' ends the last name too, so it is stored inside the loop; a list that already
    // ends in ';' only yields an empty name, which is skipped.
    for (char c : names + ";") {
        if (c == ';') {
            if (!name.empty()) out.push_back(value_file_name(name));
            name.clear();
        } else {
            name += c;
        }
    }
    if (count != 0 && out.size() > count) out.resize(count);
    return out;
}

// A list without a single name, such as "" or ";", is refused here. The cookie comes from the
// counter that requests of the session use as well.
int add(HANDLE manager, Notification notification, LPDWORD cookie)
{
    Session* session = session_of(manager);
    if (session == nullptr || cookie == nullptr || notification.names.empty()) return SM_ERROR;
    std::lock_guard<std::mutex> guard(session->lock);
    *cookie = session->next_cookie++;
    session->notifications[*cookie] = std::move(notification);
    return SM_OK;
}

// An unknown or already killed cookie gives SM_ERROR. A change whose targets notify_changed has
// already collected is still delivered after this returns.
int kill(HANDLE manager, DWORD cookie)
{
    Session* session = session_of(manager);
    if (session == nullptr) return SM_ERROR;
    std::lock_guard<std::mutex> guard(session->lock);
    return session->notifications.erase(cookie) != 0 ? SM_OK : SM_ERROR;
}

}  // namespace

// Collects the targets under the lock and delivers after releasing it, so a woken client can call
// into the session without waiting for this loop. The comparison is exact, so lower_name must have
// the form value_file_name gives.
void notify_changed(Session* session, const std::string& lower_name)
{
    std::vector<std::pair<HWND, UINT>> posts;
    std::vector<HANDLE> events;
    {
        std::lock_guard<std::mutex> guard(session->lock);
        for (auto& [cookie, n] : session->notifications) {
            for (std::size_t i = 0; i < n.names.size(); ++i) {
                if (n.names[i] != lower_name) continue;
                // A name past the end of the messages uses the last one: index 2 with a single
                // message takes index 0. The empty test comes first because size() - 1 would wrap
                // around for a notification that has events only.
                if (!n.messages.empty()) posts.emplace_back(n.window, n.messages[std::min(i, n.messages.size() - 1)]);
                if (i < n.events.size()) events.push_back(n.events[i]);
            }
        }
    }
    // Both parameters are 0, so a receiver can tell values apart only by the message number it
    // registered for each.
    for (const auto& [window, message] : posts) post_message(window, message, 0, 0);
    for (HANDLE event : events) SetEvent(event);
}

}  // namespace status_manager

using namespace status_manager;

STATUS_MANAGER_EXPORT int SetNotificationMsgA(HANDLE manager, LPCSTR name, HWND window, UINT message, LPDWORD cookie)
{
    if (name == nullptr) return SM_ERROR;
    Notification n;
    // The limit of 1 registers just the first name when a list is passed.
    n.names = split_names(name, 1);
    n.window = window;
    n.messages = {message};
    return add(manager, std::move(n), cookie);
}

STATUS_MANAGER_EXPORT int SetNotificationMsgW(HANDLE manager, LPCWSTR name, HWND window, UINT message, LPDWORD cookie)
{
    return name == nullptr ? SM_ERROR : SetNotificationMsgA(manager, win32::wide_to_utf8(name).c_str(), window, message, cookie);
}

STATUS_MANAGER_EXPORT int SetNotificationMsgExA(HANDLE manager, DWORD count, LPCSTR names, HWND window,
                                                const UINT* messages, LPDWORD cookie)
{
    if (names == nullptr || messages == nullptr) return SM_ERROR;
    Notification n;
    n.names = split_names(names, count);
    n.window = window;
    // The array is read for as many entries as names were kept, not for count: "A;B" with count 5
    // reads two messages.
    n.messages.assign(messages, messages + n.names.size());
    return add(manager, std::move(n), cookie);
}

STATUS_MANAGER_EXPORT int SetNotificationMsgExW(HANDLE manager, DWORD count, LPCWSTR names, HWND window,
                                                const UINT* messages, LPDWORD cookie)
{
    return names == nullptr ? SM_ERROR
                            : SetNotificationMsgExA(manager, count, win32::wide_to_utf8(names).c_str(), window, messages,
                                                    cookie);
}

STATUS_MANAGER_EXPORT int SetNotificationEventA(HANDLE manager, LPCSTR name, HANDLE event, LPDWORD cookie)
{
    if (name == nullptr || event == nullptr) return SM_ERROR;
    Notification n;
    n.names = split_names(name, 1);
    n.events = {event};
    return add(manager, std::move(n), cookie);
}

STATUS_MANAGER_EXPORT int SetNotificationEventExA(HANDLE manager, DWORD count, LPCSTR names, const HANDLE* events,
                                                  LPDWORD cookie)
{
    if (names == nullptr || events == nullptr) return SM_ERROR;
    Notification n;
    n.names = split_names(names, count);
    // Only the handles are stored, so the events have to stay open until the notification is
    // killed.
    n.events.assign(events, events + n.names.size());
    return add(manager, std::move(n), cookie);
}

// Message and event notifications share one map and one cookie counter.
STATUS_MANAGER_EXPORT int KillNotificationMsg(HANDLE manager, DWORD cookie) { return kill(manager, cookie); }

STATUS_MANAGER_EXPORT int KillNotificationEvent(HANDLE manager, DWORD cookie) { return kill(manager, cookie); }
