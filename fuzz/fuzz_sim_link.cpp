// Fuzzes the simulated printer's inputs: the frames of its USB-style link and the raw stream of
// its print service, each sent on a loopback connection to one printer made for the run, whose
// replies must come back as whole frames; and its PJL responder, which must find the same
// commands and make the same replies whether the bytes come at once or in pieces.
// The last two bytes choose the kind of run, the printer's condition and the pieces.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "outside/printer_sim/pjl_responder.h"
#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/usb_link.h"

namespace {

const printer_sim::Condition kConditions[] = {printer_sim::Condition::ready,     printer_sim::Condition::paper_out,
                                              printer_sim::Condition::cover_open, printer_sim::Condition::toner_low,
                                              printer_sim::Condition::offline,   printer_sim::Condition::busy};

printer_sim::Printer* printer()
{
    static printer_sim::Printer* made = [] {
        printer_sim::Options options;
        options.slow_reply_ms = 0;
        options.kept_bytes = 4096;
        options.kept_pages = 1;
        options.kept_commands = 64;
        options.keep_pixels = false;
        options.page_limits.page_bytes = std::size_t(16) << 20;  // pages the fuzzer makes stay small
        printer_sim::Printer* p = printer_sim::start(options);
        if (p == nullptr)
            __builtin_trap();
        return p;
    }();
    return made;
}

int connect_loopback(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        __builtin_trap();
    return fd;
}

// Sends the bytes, ends the sending side and reads what comes back until the printer closes.
std::string exchange(std::uint16_t port, const std::string& bytes)
{
    const int fd = connect_loopback(port);
    std::string replies;
    std::size_t sent = 0;
    bool writing = true;
    char buffer[4096];
    for (;;) {
        pollfd p{fd, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0};
        if (::poll(&p, 1, 5000) <= 0)
            __builtin_trap();  // the printer hangs on this input
        if (writing && (p.revents & POLLOUT) != 0) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent += static_cast<std::size_t>(n);
            if (n < 0 || sent == bytes.size()) {
                ::shutdown(fd, SHUT_WR);
                writing = false;
            }
        }
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN))
                break;
            if (got > 0)
                replies.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return replies;
}

// Each reply of the link is a whole frame of a reply kind with its payload's size.
void usb_frames(const std::string& bytes, std::uint32_t)
{
    const std::string replies = exchange(printer_sim::usb_port(printer()), bytes);
    std::size_t at = 0;
    while (at < replies.size()) {
        if (replies.size() - at < 5)
            __builtin_trap();
        const char kind = replies[at];
        const std::uint32_t length = usb_link::read_u32_le(replies, at + 1);
        if (length > replies.size() - at - 5)
            __builtin_trap();
        const bool sized = (kind == usb_link::kWritten && length == 8) || (kind == usb_link::kDone && length == 4) ||
                           kind == usb_link::kReadData || kind == usb_link::kDeviceIdData;
        if (!sized)
            __builtin_trap();
        at += 5 + length;
    }
}

void print_service(const std::string& bytes, std::uint32_t) { exchange(printer_sim::tcp_port(printer()), bytes); }

// The responder's commands and replies do not depend on where the bytes were cut.
void pjl_pieces(const std::string& bytes, std::uint32_t choice)
{
    const printer_sim::PjlStatus status{choice & 1 ? 40021 : 10001, choice & 1 ? "Paper jam" : "Ready", (choice & 2) == 0};
    printer_sim::PjlSession whole;
    std::vector<std::string> whole_commands;
    std::string whole_replies;
    printer_sim::pjl_feed(whole, bytes, status, "Colour Laser", whole_commands, whole_replies);

    printer_sim::PjlSession pieces;
    std::vector<std::string> piece_commands;
    std::string piece_replies;
    const std::size_t step = 1 + (choice >> 2) % 97;
    for (std::size_t at = 0; at < bytes.size(); at += step)
        printer_sim::pjl_feed(pieces, bytes.substr(at, step), status, "Colour Laser", piece_commands, piece_replies);
    if (piece_commands != whole_commands || piece_replies != whole_replies || pieces.line != whole.line)
        __builtin_trap();
}

const FuzzRun kRuns[] = {usb_frames, print_service, pjl_pieces};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzInput input(data, size, 2);
    if (input.choice % std::size(kRuns) != 2)
        printer_sim::set_condition(printer(), kConditions[(input.choice / std::size(kRuns)) % std::size(kConditions)]);
    fuzz_run_one(input, kRuns);
    return 0;
}
