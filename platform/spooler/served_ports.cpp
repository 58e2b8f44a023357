// The ports this process holds open, for the requests that go to their monitors: each call
// runs outside the table's lock, and a port is let go only when its calls have ended.
#include <condition_variable>
#include <list>
#include <mutex>

#include "platform/spooler/port_requests.h"
#include "platform/win32/wide_string.h"

namespace spooler {
namespace {

struct ServedPort {
    std::u16string name;
    LPMONITOR2 calls = nullptr;
    HANDLE port = nullptr;
    int in_progress = 0;
};

struct ServedTable {
    std::mutex lock;
    std::condition_variable calls_ended;
    std::list<ServedPort> ports;  // oldest first; entries never move
};

ServedTable& table()
{
    static ServedTable* t = new ServedTable;  // never destroyed: a late port close still finds it
    return *t;
}

}  // namespace

void served_port_add(const std::u16string& port_name, LPMONITOR2 calls, HANDLE port)
{
    ServedTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.ports.push_back(ServedPort{port_name, calls, port, 0});
}

void served_port_remove(HANDLE port)
{
    ServedTable& t = table();
    std::unique_lock<std::mutex> guard(t.lock);
    for (auto it = t.ports.begin(); it != t.ports.end(); ++it) {
        if (it->port != port) continue;
        t.calls_ended.wait(guard, [&] { return it->in_progress == 0; });
        t.ports.erase(it);
        return;
    }
}

bool served_port_call(const std::u16string& port_name, PortDataCall& call)
{
    ServedTable& t = table();
    ServedPort* served = nullptr;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        for (ServedPort& p : t.ports) {
            if (lstrcmpiW(p.name.c_str(), port_name.c_str()) != 0 || p.calls->pfnGetPrinterDataFromPort == nullptr)
                continue;
            served = &p;
            ++served->in_progress;
            break;
        }
    }
    if (served == nullptr) return false;
    SetLastError(ERROR_SUCCESS);
    call.result = served->calls->pfnGetPrinterDataFromPort(
        served->port, call.control_id, const_cast<LPWSTR>(call.value_name),
        reinterpret_cast<LPWSTR>(const_cast<BYTE*>(call.in)), call.in_size, reinterpret_cast<LPWSTR>(call.out),
        call.out_size, call.returned);
    call.last_error = GetLastError();
    std::lock_guard<std::mutex> guard(t.lock);
    if (--served->in_progress == 0) t.calls_ended.notify_all();
    return true;
}

}  // namespace spooler
