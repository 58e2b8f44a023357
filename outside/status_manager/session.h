// One open manager handle: its printer, mode, notifications, requests and watcher thread.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "outside/status_manager/status_manager.h"

namespace status_manager {

struct Notification {
    std::vector<std::string> names;  // lower case
    HWND window = nullptr;
    std::vector<UINT> messages;      // one per name, or one for all
    std::vector<HANDLE> events;      // one per name
};

struct Request {
    HWND window = nullptr;
    UINT message = 0;
    HANDLE event = nullptr;
    bool answered = false;
    LONG result = SM_ERROR;
};

struct Session {
    std::string printer;  // UTF-8
    std::u16string printer_wide;
    DWORD mode = 0;
    std::mutex lock;
    std::condition_variable answered;
    DWORD next_cookie = 1;
    std::map<DWORD, Notification> notifications;
    std::map<DWORD, Request> requests;
    int provider_lock = -1;  // held while a provider has the printer open
    int spooler_lock = -1;   // held while the spooler service serves the printer
    std::map<std::string, std::string> own_values;  // the manager's own values as last notified
    int inotify = -1;
    int wake[2] = {-1, -1};
    std::thread watcher;
};

Session* session_of(HANDLE manager);
// Whether some process has the printer open as provider, or the spooler service serves it.
bool provider_present(const std::string& printer);
// Whether the spooler service serves the printer (it then answers every request).
bool spooler_present(const std::string& printer);
// Whether this process has a router for requests.
bool router_installed();
// Called by the watcher for a changed value and for a new request or answer file.
void notify_changed(Session* session, const std::string& lower_name);
void serve_request(Session* session, const std::string& file);
void take_answer(Session* session, const std::string& file);
// Sends a request to the provider; the file name of the request, empty on failure. `wide`: the
// data came through a W call, as UTF-16 text.
std::string send_request(Session* session, DWORD cookie, const std::u16string& name, const BYTE* data, DWORD size,
                         bool wide = false);
std::string request_file_name(DWORD cookie);

}  // namespace status_manager
