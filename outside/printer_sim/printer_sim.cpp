// The simulated printer's listeners and connections: one thread per listener and per
// connection. A connection's descriptor is closed and its thread joined as it ends, so that a
// printer serving many jobs holds only what its open connections need; stop joins the rest.
#include "outside/printer_sim/printer_sim.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "outside/printer_sim/job_stream.h"
#include "outside/printer_sim/pjl_responder.h"
#include "outside/printer_sim/usb_link.h"

namespace printer_sim {
namespace {

// Runs a printer on two loopback ports, one taking raw TCP data and one the framed USB link. The
// accept loops start a thread for each connection, which feeds received bytes to the page decoder
// and the PJL responder and sends back the replies. What they gather, and the condition and limits
// the caller sets, meet in Printer under its one lock, and waiters are woken through its one
// condition variable. An ending connection first delivers its pages, then gives up its descriptor
// and thread number; the reaper or stop joins the thread.
constexpr std::size_t kStatusRecordBytes = 60;  // what the 82-character field carries
// A byte offset, as are the other word positions below: put16 writes record[30] and record[31].
constexpr std::size_t kManualFeedTrayWord = 30;

// The PJL side of a condition: what status replies and device messages show for it.
struct ConditionRow {
    Condition condition;
    PjlStatus status;
};

// The first row is also what status_of falls back to. Slow reads the same as ready, since it
// changes just the timing of replies.
static const ConditionRow kConditionTable[] = {
    {Condition::ready, {10001, "Ready", true}},
    {Condition::paper_out, {41100, "Load Paper", true}},
    {Condition::cover_open, {40021, "Cover Open", false}},
    {Condition::toner_low, {10006, "Toner Low", true}},
    {Condition::offline, {10002, "Offline", false}},
    {Condition::busy, {10023, "Printing", true}},
    {Condition::slow, {10001, "Ready", true}},
};

// What each condition puts into the status record of the device id (numbers big-endian):
// the status code at byte 0, the error's major and minor numbers at 4 and 6, and for the
// conditions that have them an empty manual-feed tray (tray 2001) wanting A4 plain paper, an
// open cover (every other condition closes it), a black toner marked low.
struct ConditionRecord {
    Condition condition;
    // Written as two 16-bit halves, so 0x1400 becomes the bytes 00 00 14 00.
    std::uint32_t code;
    std::uint16_t major;
    std::uint16_t minor;
    // False leaves the tray words as the base record has them, unlike the cover, which is written
    // either way.
    bool tray_empty;
    bool cover_open;
    // False keeps whatever toner word the base record holds.
    bool black_toner_low;
};

// A condition needs a row here as well as in kConditionTable; without one the record would show no
// trace of it.
static const ConditionRecord kConditionRecords[] = {
    {Condition::ready, 0x1400, 0, 0, false, false, false},
    {Condition::paper_out, 0x1002, 24, 963, true, false, false},
    {Condition::cover_open, 0x0F00, 0, 0, false, true, false},
    {Condition::toner_low, 0x1308, 93, 426, false, false, true},
    {Condition::offline, 0x1100, 0, 0, false, false, false},
    {Condition::busy, 0x1200, 0, 0, false, false, false},
    {Condition::slow, 0x1400, 0, 0, false, false, false},
};

constexpr std::size_t kErrorMajorWord = 4;
constexpr std::size_t kErrorMinorWord = 6;
constexpr std::size_t kCoverWord = 14;
constexpr std::size_t kBlackTonerWord = 22;
constexpr std::size_t kWantedPaperWord = 48;
constexpr std::uint16_t kCoverClosed = 0x00FF;
constexpr std::uint16_t kCoverOpen = 0x00FE;          // the cover byte with its closed bit clear
constexpr std::uint16_t kTonerMarkedLow = 0x7703;
constexpr std::uint16_t kManualTrayWithoutPaper = 0x4000;  // class index 1 (tray 2001), no paper
constexpr std::uint16_t kWantedA4Plain = 0x009C;       // the manual tray, size code 28 (A4), type 1 (plain)

// High byte first: 0x7703 is stored as 77 03. Nothing checks the range, so at + 1 must lie inside
// the record; the offsets used here end at 49 of 60 bytes.
void put16(std::vector<std::uint8_t>& record, std::size_t at, std::uint16_t value)
{
    record[at] = static_cast<std::uint8_t>(value >> 8);
    record[at + 1] = static_cast<std::uint8_t>(value & 0xff);
}

// The record with the condition's fields over it.
std::vector<std::uint8_t> record_in_condition(std::vector<std::uint8_t> record, Condition condition)
{
    // The record is a copy, so the caller's base stays as it was and the next condition starts
    // from it afresh.
    for (const ConditionRecord& row : kConditionRecords) {
        if (row.condition != condition) continue;
        put16(record, 0, static_cast<std::uint16_t>(row.code >> 16));
        put16(record, 2, static_cast<std::uint16_t>(row.code & 0xffff));
        put16(record, kErrorMajorWord, row.major);
        put16(record, kErrorMinorWord, row.minor);
        if (row.tray_empty) {
            put16(record, kManualFeedTrayWord, kManualTrayWithoutPaper);
            put16(record, kWantedPaperWord, kWantedA4Plain);
        }
        put16(record, kCoverWord, row.cover_open ? kCoverOpen : kCoverClosed);
        if (row.black_toner_low) put16(record, kBlackTonerWord, kTonerMarkedLow);
    }
    return record;
}

PjlStatus status_of(Condition condition)
{
    for (const ConditionRow& row : kConditionTable)
        if (row.condition == condition) return row.status;
    return kConditionTable[0].status;
}

// Returns the listening descriptor, which the caller must close, and sets port; on failure returns
// -1 and leaves port alone.
int listen_loopback(std::uint16_t& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, so several printers can run side by side.
    // getsockname below tells which it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

// Made by start and deleted by stop. The options, ports, listeners and wake pipe are set before
// the threads start and are then read without the lock; the state that changes while threads run
// is guarded by it.
struct Printer {
    Options options;
    std::mutex lock;
    // Shared by waits for different things, so notifying wakes them all and each tests its own
    // condition again.
    std::condition_variable changed;
    Condition condition = Condition::ready;
    std::vector<std::uint8_t> status_record = std::vector<std::uint8_t>(kStatusRecordBytes, 0);
    // The record as the test set it; a condition set since then goes over it.
    std::vector<std::uint8_t> base_record = std::vector<std::uint8_t>(kStatusRecordBytes, 0);
    // True once a condition was set after the base record; renew_record then lays the condition
    // over the base.
    bool condition_in_record = false;
    std::string status_field;
    std::string tray_list;  // the "TRAYS:" value, empty for none
    std::string received;  // the kept part
    // Counts the bytes past the kept part too, so it can exceed received.size().
    std::size_t received_count = 0;
    std::vector<std::string> commands;
    std::vector<DecodedPage> pages;  // the kept ones
    std::vector<std::uint8_t> spare_pixels;  // of a page not kept, for the next one decoded
    std::size_t pages_decoded = 0;
    std::vector<PclxlErrorRecord> page_errors;
    int streams = 0;
    // The most bytes one USB write takes; 0 means no limit.
    std::uint32_t write_limit = 0;
    bool silent = false;
    bool stopping = false;
    int accepted = 0;
    int serving = 0;  // connections not yet read to their end
    // stop writes one byte that nobody reads, so the read end stays readable and wakes each thread
    // that polls it, not just the first.
    int wake_pipe[2] = {-1, -1};
    int tcp_listener = -1;
    int usb_listener = -1;
    std::uint16_t tcp_port = 0;
    std::uint16_t usb_port = 0;
    // Descriptors stay listed until the moment they are closed, both under the lock.
    std::vector<int> connections;  // the open ones
    std::vector<std::thread> threads;  // the listeners and the reaper
    // Connection threads by number; those that ended wait in `ended` for the reaper.
    std::map<int, std::thread> serving_threads;
    std::vector<int> ended;
    // Numbers aren't used again, unlike descriptors, so an entry in ended can't point at a later
    // connection's thread.
    int next_connection = 0;
};

namespace {

// Waits until the socket can be read or the printer stops; false on stop.
bool wait_readable(Printer* printer, int fd)
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {printer->wake_pipe[0], POLLIN, 0}};
    while (true) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        // Stop is tested before the socket, so a peer that keeps sending can't keep the thread
        // from ending.
        if (ready < 0 || (fds[1].revents & POLLIN) != 0) return false;
        // A hangup or error also counts as readable: the read that follows then reports the end.
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) return true;
    }
}

// One connection's protocol state: its PJL session and its jobs.
struct Connection {
    // The connection lives on its own thread's stack, so its session and jobs are used without the
    // lock except where printer state is touched too.
    PjlSession session;
    JobStream jobs;
};

// Moves the pages and errors the connection's jobs decoded to the printer; under the lock.
void keep_pages(Printer* printer, JobStream& jobs)
{
    for (DecodedPage& page : jobs.pages) {
        // The count goes up for each page, kept or not. With kept_pages 2, the pages that find it
        // at 0 and 1 are kept and later ones are not.
        const bool kept = printer->pages_decoded++ < printer->options.kept_pages;
        if (kept && printer->options.keep_pixels) {
            printer->pages.push_back(std::move(page));
            continue;
        }
        // Of the two buffers the larger becomes the spare, so it soon fits the biggest page and
        // later pages need no new memory.
        if (page.pixels.capacity() > printer->spare_pixels.capacity())
            printer->spare_pixels.swap(page.pixels);
        if (kept) {
            // After a swap this holds the former spare, and without one the page's own pixels;
            // neither belongs in a page kept without pixels.
            page.pixels = {};
            printer->pages.push_back(std::move(page));
        }
    }
    jobs.pages.clear();
    printer->page_errors.insert(printer->page_errors.end(), jobs.errors.begin(), jobs.errors.end());
    jobs.errors.clear();
    // Added and then set to zero, so that the next call doesn't count the same streams again.
    printer->streams += jobs.streams;
    jobs.streams = 0;
}

// Takes received bytes: decodes their pages outside the lock, then keeps the bytes and
// runs the PJL side under it.
std::string take_bytes(Printer* printer, Connection& connection, const std::string& bytes)
{
    {
        // The lock is held just to borrow the spare memory. keep_pages brings pixel memory back
        // after decoding.
        std::lock_guard<std::mutex> guard(printer->lock);
        if (printer->spare_pixels.capacity() > connection.jobs.spare_pixels.capacity())
            connection.jobs.spare_pixels.swap(printer->spare_pixels);
    }
    // Decoding a page can take long; done without the lock, it holds up neither other connections
    // nor the caller's queries.
    job_stream_feed(connection.jobs, bytes);
    std::lock_guard<std::mutex> guard(printer->lock);
    printer->received_count += bytes.size();
    // Just what still fits is appended: with kept_bytes 100 and 90 held, a piece of 20 adds 10.
    if (printer->received.size() < printer->options.kept_bytes)
        printer->received.append(bytes, 0, printer->options.kept_bytes - printer->received.size());
    keep_pages(printer, connection.jobs);
    std::string replies;
    // Runs under the lock because it appends to the printer's shared command list and reads the
    // condition.
    pjl_feed(connection.session, bytes, status_of(printer->condition), printer->options.model, printer->commands,
             replies);
    std::vector<std::string>& commands = printer->commands;
    const std::size_t kept = std::max<std::size_t>(printer->options.kept_commands, 1);
    // Trims only at twice the kept number: with 100 kept, the list grows to 200 and is then cut to
    // its newest 100. Erasing from the front at each command would move the whole list each time.
    if (commands.size() > kept && commands.size() - kept >= kept)
        commands.erase(commands.begin(), commands.end() - static_cast<std::ptrdiff_t>(kept));
    // Notified after bytes, pages and commands are all in, so a woken waiter finds them together.
    printer->changed.notify_all();
    return replies;
}

// The connection closed: a stream it left open ends.
void end_connection(Printer* printer, Connection& connection)
{
    // Ending the stream may still yield pages or errors, so it comes before keep_pages, and
    // outside the lock.
    job_stream_close(connection.jobs);
    std::lock_guard<std::mutex> guard(printer->lock);
    keep_pages(printer, connection.jobs);
    // Lowered under the same lock that took the pages: whoever sees serving reach 0 also sees the
    // last pages.
    --printer->serving;
    printer->changed.notify_all();
}

void slow_down(Printer* printer)
{
    int delay = 0;
    {
        // The lock is let go before the sleep; holding it would slow the whole printer instead of
        // one reply.
        std::lock_guard<std::mutex> guard(printer->lock);
        if (printer->condition == Condition::slow) delay = printer->options.slow_reply_ms;
    }
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
}

bool is_silent(Printer* printer)
{
    std::lock_guard<std::mutex> guard(printer->lock);
    return printer->silent;
}

void serve_tcp(Printer* printer, Connection& connection, int fd)
{
    char buffer[4096];
    while (wait_readable(printer, fd)) {
        if (is_silent(printer)) {
            // Unread bytes stay in the socket and keep it readable, so without this pause the loop
            // would spin. Once the printer speaks again, they are read as usual.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        // 0 is the peer's orderly close, a negative value an error; both end the connection.
        if (got <= 0) break;
        const std::string replies = take_bytes(printer, connection, std::string(buffer, static_cast<std::size_t>(got)));
        if (!replies.empty()) {
            slow_down(printer);
            ::send(fd, replies.data(), replies.size(), MSG_NOSIGNAL);
        }
    }
}

// Answers each frame with one frame. Replies to written data aren't sent by themselves but wait in
// outgoing until the host reads.
void serve_usb(Printer* printer, Connection& connection, int fd)
{
    std::string outgoing;  // replies waiting for a read
    char kind = 0;
    std::string payload;
    while (wait_readable(printer, fd) && usb_link::receive_frame(fd, kind, payload)) {
        // Stays false for a frame kind that no branch knows, which ends the connection just as a
        // failed send does.
        bool sent = false;
        if (kind == usb_link::kWrite) {
            std::uint32_t take = static_cast<std::uint32_t>(payload.size());
            std::uint32_t error = 0;
            {
                std::lock_guard<std::mutex> guard(printer->lock);
                if (printer->silent) {
                    // A silent printer takes nothing and reports a timeout, so the host sees a
                    // write that failed rather than a broken link.
                    take = 0;
                    error = usb_link::kLinkTimeout;
                } else if (printer->write_limit != 0 && take > printer->write_limit) {
                    // A short write: of 5000 bytes with a limit of 4096, the first 4096 are taken
                    // and reported, and the other 904 are dropped.
                    take = printer->write_limit;
                }
            }
            outgoing += take_bytes(printer, connection, payload.substr(0, take));
            sent = usb_link::send_frame(fd, usb_link::kWritten, usb_link::u32_le(take) + usb_link::u32_le(error));
        } else if (kind == usb_link::kRead) {
            const std::uint32_t largest = usb_link::read_u32_le(payload, 0);
            std::string data;
            if (!is_silent(printer)) {
                if (!outgoing.empty()) slow_down(printer);
                // With 100 bytes waiting, a read of 64 gets 64 and the next one the remaining 36.
                // With none waiting, or while silent, the answer is an empty frame.
                data = outgoing.substr(0, largest);
                outgoing.erase(0, data.size());
            }
            sent = usb_link::send_frame(fd, usb_link::kReadData, data);
        } else if (kind == usb_link::kDeviceId) {
            // device_id takes the lock itself, so it must not be held here; is_silent has released
            // it by then.
            std::string id = is_silent(printer) ? std::string() : device_id(printer);
            std::string framed;
            if (!id.empty()) {
                // The length counts its own two bytes and is sent high byte first: an id of 300
                // characters gives 302, the bytes 01 2E.
                const std::size_t total = id.size() + 2;
                framed += static_cast<char>((total >> 8) & 0xff);
                framed += static_cast<char>(total & 0xff);
                framed += id;
            }
            sent = usb_link::send_frame(fd, usb_link::kDeviceIdData, framed);
        } else if (kind == usb_link::kSetInformation) {
            sent = usb_link::send_frame(fd, usb_link::kDone, usb_link::u32_le(0));
        }
        if (!sent) break;
    }
}

// A connection ends: its descriptor is closed under the lock (so that drop_connections never
// shuts another one of the same number) and its thread handed to the reaper.
void retire_connection(Printer* printer, int fd, int number)
{
    std::lock_guard<std::mutex> guard(printer->lock);
    ::close(fd);
    printer->connections.erase(std::remove(printer->connections.begin(), printer->connections.end(), fd),
                               printer->connections.end());
    printer->ended.push_back(number);
    printer->changed.notify_all();
}

// Joins the threads of ended connections until the printer stops.
void reap_loop(Printer* printer)
{
    // Held except during joins; wait releases it while there is nothing to do.
    std::unique_lock<std::mutex> guard(printer->lock);
    while (true) {
        printer->changed.wait(guard, [&] { return printer->stopping || !printer->ended.empty(); });
        if (printer->stopping) return;  // stop() joins what is left
        while (!printer->ended.empty()) {
            auto found = printer->serving_threads.find(printer->ended.back());
            printer->ended.pop_back();
            if (found == printer->serving_threads.end()) continue;
            // Moved out of the map first, so the entry is gone before the lock is released and
            // stop can't join the same thread.
            std::thread thread = std::move(found->second);
            printer->serving_threads.erase(found);
            // A join waits for the other thread to finish; with the lock held it would stall the
            // rest of the printer.
            guard.unlock();
            thread.join();
            guard.lock();
        }
    }
}

// Out of descriptors the listener stays readable: wait for a connection to end (or a short
// while) instead of trying again at once.
void wait_for_descriptors(Printer* printer)
{
    constexpr int kDescriptorWaitMs = 50;
    std::unique_lock<std::mutex> guard(printer->lock);
    // The count at the start of the wait; one connection fewer than this means a descriptor came
    // free.
    const int open = static_cast<int>(printer->connections.size());
    printer->changed.wait_for(guard, std::chrono::milliseconds(kDescriptorWaitMs), [&] {
        return printer->stopping || static_cast<int>(printer->connections.size()) < open;
    });
}

// True when a connection on descriptor `fd` would leave the process fewer descriptors than
// its own work needs (a file it writes, a pipe the address sanitizer opens in a new thread).
bool too_few_left(int fd)
{
    constexpr rlim_t kSpareDescriptors = 4;
    rlimit limit{};
    // With no limit known or set, the connection is let in.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    // A new descriptor gets the lowest free number, so fd shows how far the table is filled. With
    // a limit of 1024, 1019 is accepted and 1020 is refused.
    return static_cast<rlim_t>(fd) + kSpareDescriptors >= limit.rlim_cur;
}

// One loop serves both listeners; usb just chooses the protocol the connection thread speaks.
void accept_loop(Printer* printer, int listener, bool usb)
{
    while (wait_readable(printer, listener)) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // Other failures, such as a peer that gave up before being accepted, free the listener
            // for the next try at once.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) wait_for_descriptors(printer);
            continue;
        }
        if (too_few_left(fd)) {
            // Out of descriptors all the same: this connection is dropped.
            ::close(fd);
            wait_for_descriptors(printer);
            continue;
        }
        // Held until the thread is in the map. A connection that ends at once must wait for the
        // lock to retire, so the reaper can't look for its number before it is there.
        std::lock_guard<std::mutex> guard(printer->lock);
        // A connection accepted while stop begins is closed here, before it is counted or gets a
        // thread.
        if (printer->stopping) {
            ::close(fd);
            break;
        }
        ++printer->accepted;
        ++printer->serving;
        printer->connections.push_back(fd);
        const int number = printer->next_connection++;
        printer->serving_threads.emplace(number, std::thread([printer, fd, usb, number] {
            Connection connection;
            connection.jobs.limits = printer->options.page_limits;
            if (usb)
                serve_usb(printer, connection, fd);
            else
                serve_tcp(printer, connection, fd);
            ::shutdown(fd, SHUT_RDWR);
            // The pages are delivered before the descriptor is given up, and retiring comes last,
            // because the reaper may join the thread from then on.
            end_connection(printer, connection);
            retire_connection(printer, fd, number);
        }));
    }
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

// Returns null when the pipe or a listener can't be made. Otherwise both ports are already
// listening, so a client may connect at once, and the caller must end the printer with stop.
Printer* start(const Options& options)
{
    auto printer = std::make_unique<Printer>();
    printer->options = options;
    printer->status_field = status_field_from_record(printer->status_record);
    if (::pipe2(printer->wake_pipe, O_CLOEXEC) != 0) return nullptr;
    printer->tcp_listener = listen_loopback(printer->tcp_port);
    printer->usb_listener = listen_loopback(printer->usb_port);
    if (printer->tcp_listener < 0 || printer->usb_listener < 0) {
        // Ownership passes to stop, which closes whatever was opened and deletes the printer; the
        // unique_ptr must let go first or it would be deleted twice.
        Printer* raw = printer.release();
        stop(raw);
        return nullptr;
    }
    Printer* raw = printer.release();
    std::lock_guard<std::mutex> guard(raw->lock);
    raw->threads.emplace_back(accept_loop, raw, raw->tcp_listener, false);
    raw->threads.emplace_back(accept_loop, raw, raw->usb_listener, true);
    raw->threads.emplace_back(reap_loop, raw);
    return raw;
}

// Takes null as nothing to do, and also a printer that start set up only in part. No other call
// may use the printer during or after this, since it is deleted at the end.
void stop(Printer* printer)
{
    if (printer == nullptr) return;
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> guard(printer->lock);
        printer->stopping = true;
        // Wakes the threads in poll, while notify_all below wakes those on the condition variable;
        // the loops need both. The odd cast silences the unused result warning.
        if (printer->wake_pipe[1] >= 0) (void)!::write(printer->wake_pipe[1], "x", 1);
        printer->changed.notify_all();
        // Taken out under the lock and joined without it, because those threads need the lock to
        // finish.
        threads.swap(printer->threads);
    }
    // The listeners and the reaper first: after them no connection thread is added.
    for (std::thread& thread : threads) thread.join();
    std::map<int, std::thread> serving;
    {
        std::lock_guard<std::mutex> guard(printer->lock);
        // Holds running connections as well as ended ones the reaper hadn't come to; both are
        // joined.
        serving.swap(printer->serving_threads);
    }
    for (auto& [number, thread] : serving) thread.join();
    // The listeners and the pipe are closed after the joins, because the threads poll them to the
    // end.
    if (printer->tcp_listener >= 0) ::close(printer->tcp_listener);
    if (printer->usb_listener >= 0) ::close(printer->usb_listener);
    for (int fd : printer->wake_pipe)
        if (fd >= 0) ::close(fd);
    delete printer;
}

std::uint16_t tcp_port(const Printer* printer) { return printer->tcp_port; }
std::uint16_t usb_port(const Printer* printer) { return printer->usb_port; }

namespace {

// Under the printer's lock.
void renew_record(Printer* printer)
{
    // Starts from the base each time, so that marks of an earlier condition, such as an empty
    // tray, don't linger. The field is rebuilt as well, which replaces one given through
    // set_status_field.
    printer->status_record = printer->condition_in_record ? record_in_condition(printer->base_record, printer->condition)
                                                          : printer->base_record;
    printer->status_field = status_field_from_record(printer->status_record);
}

}  // namespace

// Changes the PJL status as well as the status record in the device id.
void set_condition(Printer* printer, Condition condition)
{
    std::lock_guard<std::mutex> guard(printer->lock);
    printer->condition = condition;
    printer->condition_in_record = true;
    renew_record(printer);
}

// Replaces the text in the device id and leaves the record alone, so it lasts until the next call
// that renews the record.
void set_status_field(Printer* printer, const std::string& field)
{
    std::lock_guard<std::mutex> guard(printer->lock);
    printer->status_field = field;
}

void set_status_record(Printer* printer, const std::vector<std::uint8_t>& record)
{
    std::lock_guard<std::mutex> guard(printer->lock);
    // Bytes past 60 are cut off here, and a shorter record is filled up with zeros below.
    printer->base_record.assign(record.begin(), record.begin() + std::min(record.size(), kStatusRecordBytes));
    printer->base_record.resize(kStatusRecordBytes, 0);
    // The record now shows exactly what was given, while the PJL status still follows the
    // condition.
    printer->condition_in_record = false;
    renew_record(printer);
}

void set_input_trays(Printer* printer, const InputTrays& trays)
{
    std::lock_guard<std::mutex> guard(printer->lock);
    // Bits 14 and 15 the class index, bit 12 paper loaded.
    const unsigned word = ((static_cast<unsigned>(trays.manual_feed_class) & 0x3) << 14) |
                          (trays.manual_feed_class != 0 && trays.manual_feed_paper ? 0x1000u : 0u);
    // Goes into the base record, so it outlasts a change of condition; paper_out still writes its
    // own tray word over it. Class 1 with paper gives 0x4000 + 0x1000 = 0x5000.
    put16(printer->base_record, kManualFeedTrayWord, static_cast<std::uint16_t>(word));
    renew_record(printer);
    printer->tray_list.clear();
    // Eight numbers joined by commas make a tray, and a slash parts the trays; each tray's last
    // comma is taken off again.
    for (const LoadedTray& t : trays.loaded) {
        if (!printer->tray_list.empty()) printer->tray_list += '/';
        for (int w : {t.number, t.capacity_class, t.variant, t.media_code, t.reserved, t.feed, t.cross, t.direction})
            printer->tray_list += std::to_string(w) + ',';
        printer->tray_list.pop_back();
    }
}

// Three bytes become four characters, so 60 bytes give 80 with no padding needed. The bytes 00 00
// 14, the start of a ready record, come out as AAAU.
std::string status_field_from_record(const std::vector<std::uint8_t>& record)
{
    std::vector<std::uint8_t> bytes(record.begin(), record.begin() + std::min(record.size(), kStatusRecordBytes));
    bytes.resize(kStatusRecordBytes, 0);
    std::string field;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) field += kBase64[(group >> shift) & 0x3f];
    }
    // Two characters outside the alphabet make up the 82.
    return field + "..";
}

// Takes the lock, so callers must not hold it. The TRAYS part appears just when trays were set.
std::string device_id(Printer* printer)
{
    std::lock_guard<std::mutex> guard(printer->lock);
    const Options& o = printer->options;
    return "MFG:" + o.manufacturer + ";CMD:" + o.command_set + ";MDL:" + o.model + ";CLS:PRINTER;DES:" + o.model +
           ";STS:" + printer->status_field + ";" +
           (printer->tray_list.empty() ? std::string() : "TRAYS:" + printer->tray_list + ";");
}

// Returns a copy, as the other queries do, so the caller can look at it while connections go on
// adding.
std::string received(Printer* printer)
{
    std::lock_guard<std::mutex> guard(printer->lock);
    return printer->received;
}

std::size_t received_count(Printer* printer)
{
    std::lock_guard<std::mutex> guard(printer->lock);
    return printer->received_count;
}

// May lack the oldest commands, since take_bytes trims the list.
std::vector<std::string> pjl_commands(Printer* printer)
{
    std::lock_guard<std::mutex> guard(printer->lock);
    return printer->commands;
}

// Counts from the printer's start, not from this call, so it returns true at once when enough
// bytes came earlier; false means the time ran out.
bool wait_received(Printer* printer, std::size_t bytes, int timeout_ms)
{
    std::unique_lock<std::mutex> guard(printer->lock);
    return printer->changed.wait_for(guard, std::chrono::milliseconds(timeout_ms),
                                     [&] { return printer->received_count >= bytes; });
}

// Matches the whole line as listed, without its line end. A command already trimmed from the list
// isn't found.
bool wait_pjl_command(Printer* printer, const std::string& command, int timeout_ms)
{
    std::unique_lock<std::mutex> guard(printer->lock);
    return printer->changed.wait_for(guard, std::chrono::milliseconds(timeout_ms), [&] {
        return std::find(printer->commands.begin(), printer->commands.end(), command) != printer->commands.end();
    });
}

std::vector<DecodedPage> pages(Printer* printer)
{
    std::lock_guard<std::mutex> guard(printer->lock);
    return printer->pages;
}

// Includes pages that were decoded but not kept, so it can exceed the size of pages().
std::size_t pages_decoded(Printer* printer)
{
    std::lock_guard<std::mutex> guard(printer->lock);
    return printer->pages_decoded;
}

std::vector<PclxlErrorRecord> page_errors(Printer* printer)
{
    std::lock_guard<std::mutex> guard(printer->lock);
    return printer->page_errors;
}

// Like the byte count, streams are counted from the start, so a caller waiting for the next one
// passes the earlier number plus one.
bool wait_streams(Printer* printer, int count, int timeout_ms)
{
    std::unique_lock<std::mutex> guard(printer->lock);
    return printer->changed.wait_for(guard, std::chrono::milliseconds(timeout_ms),
                                     [&] { return printer->streams >= count; });
}

void set_write_limit(Printer* printer, std::uint32_t bytes)
{
    std::lock_guard<std::mutex> guard(printer->lock);
    printer->write_limit = bytes;
}

// Needs no notification: the serving loops ask again at each frame, or every 10 ms while TCP data
// waits.
void set_silent(Printer* printer, bool silent)
{
    std::lock_guard<std::mutex> guard(printer->lock);
    printer->silent = silent;
}

void drop_connections(Printer* printer)
{
    std::lock_guard<std::mutex> guard(printer->lock);
    // The serving threads see the shut-down socket, end and close their descriptors.
    for (int fd : printer->connections) ::shutdown(fd, SHUT_RDWR);
}

int connections_accepted(Printer* printer)
{
    std::lock_guard<std::mutex> guard(printer->lock);
    return printer->accepted;
}

// Also true before the first connection is accepted, so a caller should first make sure its
// connection has arrived. Once a connection has ended, its pages and errors are in by the time
// this returns true.
bool wait_idle(Printer* printer, int timeout_ms)
{
    std::unique_lock<std::mutex> guard(printer->lock);
    return printer->changed.wait_for(guard, std::chrono::milliseconds(timeout_ms),
                                     [&] { return printer->serving == 0; });
}

}  // namespace printer_sim
