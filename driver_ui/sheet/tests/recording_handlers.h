// Item handlers of tests that write down what they are told, and answer as a test asks.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "driver_ui/sheet/msg_context.h"
#include "platform/ui/property_sheet.h"

namespace sheet_test {

struct Recorder {
    std::vector<std::string> log;
    std::map<std::pair<int, std::string>, LONG_PTR> answers;  // by control id and event

    static Recorder& get()
    {
        static Recorder r;
        return r;
    }
    void clear()
    {
        log.clear();
        answers.clear();
    }
};

inline std::string event_name(UINT message, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG: return "init";
    case WM_COMMAND: return "command";
    case WM_HSCROLL: return "hscroll";
    case UIM_RESTORE: return "restore";
    case UIM_VALIDATE: return "validate";
    case WM_NOTIFY: {
        switch (reinterpret_cast<const NMHDR*>(lparam)->code) {
        case PSN_SETACTIVE: return "setactive";
        case PSN_KILLACTIVE: return "killactive";
        case PSN_APPLY: return "apply";
        case PSN_RESET: return "reset";
        default: return "notify";
        }
    }
    default: return "message " + std::to_string(message);
    }
}

// Writes "<tab>:<control> <event>" and answers what the test asked, else 0. The painting a
// picture asks for is not written down.
inline LONG_PTR record_item(MsgContext* context, UINT message, WPARAM, LPARAM lparam, const CtrlInfo* ctrl, void*)
{
    if (message == WM_PAINT || message == WM_ERASEBKGND)
        return 0;
    const std::string event = event_name(message, lparam);
    Recorder::get().log.push_back(std::to_string(MsgCtxGetTab(context)) + ":" + std::to_string(ctrl->ctrl_id) + " " +
                                  event);
    auto it = Recorder::get().answers.find({ctrl->ctrl_id, event});
    return it != Recorder::get().answers.end() ? it->second : 0;
}

}  // namespace sheet_test
