// PJL command lines and the printer's replies; every reply ends with a form feed.
#include "outside/printer_sim/pjl_responder.h"

#include <cstdio>

namespace printer_sim {
namespace {

// Collects received bytes into lines, picks out those that start with @PJL and appends the replies
// they call for. pjl_feed does the cutting and hands each command to answer, which switches the
// session's subscriptions and builds replies from the status passed in. An unfinished line stays
// in the session between calls, so a command may arrive in pieces, but each connection needs a
// session of its own.
const std::string kUel = "\x1b%-12345X";

std::string status_body(const PjlStatus& status)
{
    // snprintf cuts a longer body to 159 characters instead of writing past the buffer.
    char body[160];
    std::snprintf(body, sizeof body, "CODE=%d\r\nDISPLAY=\"%s\"\r\nONLINE=%s\r\n", status.code, status.display,
                  status.online ? "TRUE" : "FALSE");
    return body;
}

// rfind with position 0 tries just the start of the text, so a long line isn't searched through.
bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The value of KEY=VALUE in a command line, without quotes.
std::string option_value(const std::string& line, const std::string& key)
{
    const std::size_t at = line.find(key + "=");
    if (at == std::string::npos) return std::string();
    std::string value = line.substr(at + key.size() + 1);
    if (!value.empty() && value[0] == '"') {
        // The text starts at index 1, so its length is end - 1: for "ab" in quotes the closing
        // quote is at 3 and two characters are taken. Without a closing quote the rest of the line
        // is the value.
        const std::size_t end = value.find('"', 1);
        return value.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    // With no space after it, end is npos and substr returns the value whole.
    const std::size_t end = value.find(' ');
    return value.substr(0, end);
}

// The first matching prefix decides. A command that matches none gets no reply, though pjl_feed
// has already listed it.
void answer(PjlSession& session, const std::string& command, const PjlStatus& status, const std::string& model,
            std::string& replies)
{
    if (starts_with(command, "@PJL USTATUSOFF")) {
        session.device_updates = session.job_updates = session.page_updates = false;
    } else if (starts_with(command, "@PJL USTATUS DEVICE=")) {
        // Whatever value doesn't begin with OFF subscribes.
        session.device_updates = command.find("=OFF") == std::string::npos;
        // A new subscriber gets the present status at once rather than waiting for a change.
        if (session.device_updates) replies += pjl_device_message(status);
    } else if (starts_with(command, "@PJL USTATUS JOB=")) {
        session.job_updates = command.find("=OFF") == std::string::npos;
    } else if (starts_with(command, "@PJL USTATUS PAGE=")) {
        session.page_updates = command.find("=OFF") == std::string::npos;
    } else if (starts_with(command, "@PJL INFO STATUS")) {
        replies += "@PJL INFO STATUS\r\n" + status_body(status) + "\f";
    } else if (starts_with(command, "@PJL INFO ID")) {
        replies += "@PJL INFO ID\r\n\"" + model + "\"\r\n\f";
    } else if (starts_with(command, "@PJL ECHO")) {
        // The command goes back whole, so the sender can tell by its own text where the replies
        // before it end.
        replies += command + "\r\n\f";
    } else if (starts_with(command, "@PJL JOB")) {
        if (session.job_updates)
            replies += "@PJL USTATUS JOB\r\nSTART\r\nNAME=\"" + option_value(command, "NAME") + "\"\r\n\f";
    } else if (starts_with(command, "@PJL EOJ")) {
        if (session.job_updates)
            replies += "@PJL USTATUS JOB\r\nEND\r\nNAME=\"" + option_value(command, "NAME") + "\"\r\nPAGES=1\r\n\f";
    }
}

}  // namespace

std::string pjl_device_message(const PjlStatus& status) { return "@PJL USTATUS DEVICE\r\n" + status_body(status) + "\f"; }

void pjl_feed(PjlSession& session, const std::string& bytes, const PjlStatus& status, const std::string& model,
              std::vector<std::string>& commands, std::string& replies)
{
    // Commands sit on lines of their own; job data between them is never a PJL line,
    // so a bounded line buffer suffices.
    constexpr std::size_t kLongestLine = 4096;
    for (char c : bytes) {
        if (c != '\n') {
            session.line += c;
            // Past 4096 characters the older 2048 go and the newest 2049 stay, so a command that
            // follows long binary data without a line feed still has its beginning.
            if (session.line.size() > kLongestLine) session.line.erase(0, kLongestLine / 2);
            continue;
        }
        std::string line = session.line;
        session.line.clear();
        // Data or an exit may stand before the command on the same line; what counts starts after
        // the last exit.
        const std::size_t uel = line.rfind(kUel);
        if (uel != std::string::npos) line.erase(0, uel + kUel.size());
        // Lines may end in CR LF or in LF alone; both give the same command text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!starts_with(line, "@PJL")) continue;
        commands.push_back(line);
        answer(session, line, status, model, replies);
    }
}

}  // namespace printer_sim
