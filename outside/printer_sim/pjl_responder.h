// The printer's PJL side: finds command lines in received bytes and makes the replies.
#pragma once

#include <string>
#include <vector>

namespace printer_sim {

struct PjlStatus {
    int code;
    const char* display;
    bool online;
};

struct PjlSession {
    std::string line;  // the unterminated command line so far
    bool device_updates = false;
    bool job_updates = false;
    bool page_updates = false;
};

// Feeds received bytes; appends each complete command line to `commands` and the
// replies to `replies`.
void pjl_feed(PjlSession& session, const std::string& bytes, const PjlStatus& status, const std::string& model,
              std::vector<std::string>& commands, std::string& replies);

// The unsolicited device message a subscribed session gets when the status changes.
std::string pjl_device_message(const PjlStatus& status);

}  // namespace printer_sim
