// The host's side of the channel: one thread accepts, one thread serves each connection (a
// bounded number at once), and every request is checked whole before its monitor sees it.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "platform/spooler/host_channel.h"
#include "platform/spooler/host_socket.h"
#include "platform/win32/state_dir.h"

namespace spooler {
namespace {

// Also the length of the queue of connections waiting to be accepted.
constexpr int kMostConnections = 16;
constexpr int kRequestWaitMs = 5000;  // a peer that stops sending halfway is let go

// Lives in the server's list, and its own thread refers to it there. `fd` and `done` change under
// the server's lock; `done` says that the thread can be joined without a wait.
struct Connection {
    int fd = -1;
    std::thread thread;
    bool done = false;
};

}  // namespace

// `lock` guards the connections. The two callbacks are set before the first thread starts and are
// called without the lock, from several connection threads at once, so they must stand that. A
// descriptor of -1 is one not opened yet, which lets release() take a half-made server.
struct HostServer {
    HostAnswerer answer;
    HostJobSender send_jobs;
    std::string directory;
    int lock_fd = -1;
    int listen_fd = -1;
    int wake[2] = {-1, -1};
    std::thread acceptor;
    std::mutex lock;
    std::list<Connection> connections;
};

namespace {

// Statuses other than answered are sent without a body. Callers ignore the result: if the peer is
// gone, nobody is left to tell.
bool send_status(int fd, HostStatus status, const std::string& body = std::string())
{
    const HostHeader header{kHostMagic, kHostVersion, static_cast<WORD>(status), static_cast<DWORD>(body.size())};
    return host_write_all(fd, &header, sizeof header) && host_write_all(fd, body.data(), body.size());
}

// A hand-off of jobs: the host sends them before it answers.
void serve_jobs(HostServer* server, int fd, const HostHeader& header)
{
    HostSendJobsRequest record{};
    // The upper bound comes before the allocation, so a header alone cannot make the host reserve
    // a large buffer.
    if (header.body_size < sizeof record || header.body_size > sizeof record + 2 * kHostMostNameChars) {
        send_status(fd, HostStatus::refused);
        return;
    }
    std::string body(header.body_size, '\0');
    if (!host_read_exact(fd, body.data(), body.size())) return;
    std::memcpy(&record, body.data(), sizeof record);
    std::u16string printer(record.printer_chars, u'\0');
    // The length must match the count in the record: 3 characters need the record and exactly 6
    // bytes.
    if (record.printer_chars == 0 || body.size() != sizeof record + 2 * printer.size()) {
        send_status(fd, HostStatus::refused);
        return;
    }
    std::memcpy(printer.data(), body.data() + sizeof record, 2 * printer.size());
    if (printer.find(u'\0') != std::u16string::npos) {
        send_status(fd, HostStatus::refused);
        return;
    }
    std::vector<SentJob> sent;
    // Runs on the connection's thread until the jobs are through, while the client waits for the
    // first byte of the answer. A host without a sender gives the same not_served as a sender that
    // returns false.
    if (!server->send_jobs || !server->send_jobs(printer, record.job_id, sent)) {
        send_status(fd, HostStatus::not_served);
        return;
    }
    send_status(fd, HostStatus::answered, host_encode_sent_jobs(sent));
}

// Reads, checks and answers one request.
void serve(HostServer* server, int fd)
{
    host_socket_time_limit(fd, kRequestWaitMs);
    if (!host_peer_is_own_user(fd)) return;  // not answered at all
    HostHeader header{};
    // A peer that hangs up without a request, as host_serving does, ends here.
    if (!host_read_exact(fd, &header, sizeof header)) return;
    if (header.magic == kHostMagic && header.version == kHostVersion && header.kind == kHostSendJobs) {
        serve_jobs(server, fd, header);
        return;
    }
    if (header.magic != kHostMagic || header.version != kHostVersion || header.kind != kHostPortData ||
        header.body_size < sizeof(HostPortDataRequest) || header.body_size > kHostMostBody) {
        send_status(fd, HostStatus::refused);
        return;
    }
    std::string body(header.body_size, '\0');
    if (!host_read_exact(fd, body.data(), body.size())) return;
    HostRequest request;
    if (!host_decode_request(body, request)) {
        send_status(fd, HostStatus::refused);
        return;
    }
    // The call points into `request`: the monitor writes its output and `returned` straight into
    // it, so `request` has to live, with its vectors unchanged in size, until the reply is built.
    PortDataCall call;
    call.control_id = request.control_id;
    call.value_name = (request.flags & HOST_HAS_NAME) != 0 ? request.name.c_str() : nullptr;
    call.in = (request.flags & HOST_HAS_IN) != 0 ? request.in.data() : nullptr;
    call.in_size = static_cast<DWORD>(request.in.size());
    call.out = (request.flags & HOST_HAS_OUT) != 0 ? request.out.data() : nullptr;
    call.out_size = request.out_size;
    call.returned = (request.flags & HOST_HAS_RETURNED) != 0 ? &request.returned : nullptr;
    const HostStatus status = server->answer(request.printer, call);
    if (status != HostStatus::answered) {
        send_status(fd, status);
        return;
    }
    // The size is sent back because the client compares it with the one it asked for.
    const HostPortDataAnswer answer{call.result, call.last_error, request.returned, request.out_size};
    std::string reply(reinterpret_cast<const char*>(&answer), sizeof answer);
    // The whole buffer goes back, also when the monitor failed or filled only part of it; the
    // client counts on the full length.
    reply.append(reinterpret_cast<const char*>(request.out.data()), request.out.size());
    send_status(fd, HostStatus::answered, reply);
}

// Joins the connections that have ended; under the server's lock.
void reap(HostServer* server)
{
    // Only threads marked done are joined: one still running needs the lock held here to finish,
    // and waiting for it would never end.
    for (auto it = server->connections.begin(); it != server->connections.end();) {
        if (!it->done) {
            ++it;
            continue;
        }
        it->thread.join();
        it = server->connections.erase(it);
    }
}

void accept_loop(HostServer* server)
{
    pollfd fds[2] = {{server->listen_fd, POLLIN, 0}, {server->wake[0], POLLIN, 0}};
    while (true) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        // The wake pipe is looked at before the listening socket, so once a stop is asked for no
        // waiting connection is taken any more.
        if (ready < 0 || (fds[1].revents & POLLIN) != 0) return;
        const int fd = ::accept4(server->listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> guard(server->lock);
        // Ended connections are cleared only here, when a new one arrives, and before the count,
        // so that they take no place. With 16 still running, the next is closed at once.
        reap(server);
        if (static_cast<int>(server->connections.size()) >= kMostConnections) {
            ::close(fd);  // too many at once: the caller hears that the host broke off
            continue;
        }
        // A list entry keeps its address while others come and go, so the thread may hold a
        // reference to it.
        Connection& connection = server->connections.emplace_back();
        connection.fd = fd;
        // The lock is still held while `thread` is assigned. Even a request that ends at once has
        // to wait for it before setting `done`, so reap() cannot meet an entry whose thread is not
        // yet in place.
        connection.thread = std::thread([server, &connection] {
            serve(server, connection.fd);
            std::lock_guard<std::mutex> done(server->lock);
            ::close(connection.fd);
            // Cleared in the same locked step as the close, or host_server_stop could shut down a
            // descriptor number that has since been given to something else.
            connection.fd = -1;
            connection.done = true;
        });
    }
}

// All threads must be joined by now, or none started: destroying a running std::thread ends the
// process.
void release(HostServer* server)
{
    if (server->listen_fd >= 0) ::close(server->listen_fd);
    for (int fd : server->wake)
        if (fd >= 0) ::close(fd);
    if (server->lock_fd >= 0) ::close(server->lock_fd);  // gives the lock back
    delete server;
}

}  // namespace

// Takes the lock file before it touches the socket file, so a second host fails without removing
// the socket of the one that serves. Returns null with the last error set.
HostServer* host_server_start(HostAnswerer answer, HostJobSender send_jobs)
{
    const std::string directory = win32::state_directory();
    auto* server = new HostServer;
    server->answer = std::move(answer);
    server->send_jobs = std::move(send_jobs);
    server->directory = directory;
    // One host a state directory: it holds the lock file as long as it serves.
    server->lock_fd = ::open((directory + "/spooler_host.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (server->lock_fd < 0 || ::flock(server->lock_fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before release(), whose close calls may change it; the last error is set
        // after it for the same reason.
        const bool held = server->lock_fd >= 0 && errno == EWOULDBLOCK;
        release(server);
        SetLastError(held ? ERROR_SERVICE_ALREADY_RUNNING : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    HostAddress address;
    const bool made = host_address(directory, "spooler_host.sock", address) &&
                      (server->listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) >= 0 &&
                      ::pipe2(server->wake, O_CLOEXEC) == 0;
    // A socket file left by a host that ended without removing it is replaced.
    if (made) ::unlink(address.address.sun_path);
    // Owner-only, like the directory it lies in; peers are checked besides.
    const bool bound = made && ::bind(server->listen_fd, reinterpret_cast<const sockaddr*>(&address.address),
                                      address.length) == 0;
    // The mode is set between bind and listen: until listen, connections are refused, so nobody
    // gets in under the wider mode.
    if (!bound || ::chmod(address.address.sun_path, 0600) != 0 || ::listen(server->listen_fd, kMostConnections) != 0) {
        release(server);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // Started last, when everything the thread reads is in place.
    server->acceptor = std::thread(accept_loop, server);
    return server;
}

// Must not be called from one of the callbacks, since it joins the threads they run on. The
// acceptor goes first, so that no connection is added while the others are ended.
void host_server_stop(HostServer* server)
{
    if (server == nullptr) return;
    (void)!::write(server->wake[1], "x", 1);
    server->acceptor.join();
    std::list<Connection> connections;
    {
        std::lock_guard<std::mutex> guard(server->lock);
        // A peer still sending is let go; a request at its monitor finishes first.
        for (Connection& c : server->connections)
            if (c.fd >= 0) ::shutdown(c.fd, SHUT_RD);
        // The threads are joined outside the lock, which each needs for its last step. Swapping
        // lists leaves the entries where they are, so the threads' references hold.
        connections.swap(server->connections);
    }
    for (Connection& c : connections) c.thread.join();
    HostAddress address;
    // Removed while the lock file is still held, so it cannot be the socket of a host that started
    // meanwhile.
    if (host_address(server->directory, "spooler_host.sock", address)) ::unlink(address.address.sun_path);
    release(server);
}

}  // namespace spooler
