// The counting UDP relay: one upstream socket per client, poll() over all of them.
#include "snmp/testing/counting_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace snmp_testing {

namespace {

sockaddr_in address_of(const std::string& text, unsigned short port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, text.c_str(), &address.sin_addr);
    return address;
}

}  // namespace

// Binds in the caller's thread, so a failure comes back as the return value and port() is known
// before run() starts. Datagrams that arrive before the first poll() wait in the bound socket.
bool CountingRelay::start(const std::string& listen_address, unsigned short listen_port,
                          const std::string& agent_address, unsigned short agent_port)
{
    agent_address_ = agent_address;
    agent_port_ = agent_port;
    listen_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in at = address_of(listen_address, listen_port);
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        // The text is built before stop(), whose close() calls may change errno.
        error_ = "cannot bind " + listen_address + ":" + std::to_string(listen_port) + ": " + std::strerror(errno);
        stop();
        return false;
    }
    // With listen_port 0 the system picks the port at bind(), so it is read back here: 0 may
    // become 40123, say.
    sockaddr_in bound{};
    socklen_t bound_length = sizeof bound;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&bound), &bound_length);
    port_ = ntohs(bound.sin_port);
    // run() polls without a timeout; a byte in this pipe is how stop() wakes it.
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        stop();
        return false;
    }
    // Started last, because run() reads the descriptors, the agent's address and the suffix
    // without a lock.
    thread_ = std::thread([this] { run(); });
    return true;
}

// Also cleans up a start() that failed halfway, and a second call finds no thread and only -1
// descriptors.
void CountingRelay::stop()
{
    if (thread_.joinable()) {
        const char byte = 0;
        (void)!::write(wake_[1], &byte, 1);
        thread_.join();
    }
    // Closed only after the join, so run() cannot poll a descriptor number that has been closed or
    // reused.
    for (int* fd : {&listen_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// Each counter is atomic by itself, but the set is not one snapshot: while datagrams flow,
// requests may already include one whose bytes are not yet added.
CountingRelay::Counts CountingRelay::counts() const
{
    Counts c;
    c.requests = requests_;
    c.request_bytes = request_bytes_;
    c.answers = answers_;
    c.answer_bytes = answer_bytes_;
    c.clients = clients_;
    return c;
}

// run() keeps its client map, so a client known before the reset is not counted in clients_ again.
void CountingRelay::reset()
{
    requests_ = request_bytes_ = answers_ = answer_bytes_ = clients_ = 0;
}

void CountingRelay::run()
{
    const sockaddr_in agent = address_of(agent_address_, agent_port_);
    // Each client's upstream socket, by the client's address and port.
    std::map<std::pair<std::uint32_t, std::uint16_t>, std::pair<int, sockaddr_in>> clients;
    std::vector<unsigned char> datagram(65536);
    for (;;) {
        // Rebuilt each round because clients may have been added. fds and owners run in parallel:
        // 0 is the pipe, 1 the listening socket, and two clients sit at 2 and 3.
        std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
        std::vector<const std::pair<int, sockaddr_in>*> owners = {nullptr, nullptr};
        for (const auto& [key, client] : clients) {
            fds.push_back({client.first, POLLIN, 0});
            // The pointer survives an insertion later in the round, since std::map does not move
            // its elements.
            owners.push_back(&client);
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(listen_, datagram.data(), datagram.size(), 0,
                                         reinterpret_cast<sockaddr*>(&from), &length);
            if (n >= 0) {
                // Both parts stay in network byte order, as they are only compared. One host using
                // two ports counts as two clients.
                const auto key = std::make_pair(from.sin_addr.s_addr, from.sin_port);
                auto it = clients.find(key);
                if (it == clients.end()) {
                    const int upstream = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
                    if (upstream >= 0)
                        it = clients.emplace(key, std::make_pair(upstream, from)).first;
                    ++clients_;
                }
                if (it != clients.end() &&
                    ::sendto(it->second.first, datagram.data(), static_cast<std::size_t>(n), 0,
                             reinterpret_cast<const sockaddr*>(&agent), sizeof agent) == n) {
                    ++requests_;
                    request_bytes_ += static_cast<std::uint64_t>(n);
                }
            }
        }
        // A client added above is not in fds yet; its answers are picked up in the next round.
        for (std::size_t k = 2; k < fds.size(); ++k) {
            if (!(fds[k].revents & POLLIN))
                continue;
            // Leaves room at the buffer's end for the suffix.
            ssize_t n = ::recv(fds[k].fd, datagram.data(), datagram.size() - answer_suffix_.size(), 0);
            if (n < 0)
                continue;
            std::memcpy(datagram.data() + n, answer_suffix_.data(), answer_suffix_.size());
            // From here n includes the suffix: a 100-byte answer with a 4-byte suffix adds 104 to
            // answer_bytes_.
            n += static_cast<ssize_t>(answer_suffix_.size());
            const sockaddr_in& client = owners[k]->second;
            // Counted before it leaves, so a client that has its answer always sees it counted.
            ++answers_;
            answer_bytes_ += static_cast<std::uint64_t>(n);
            if (::sendto(listen_, datagram.data(), static_cast<std::size_t>(n), 0,
                         reinterpret_cast<const sockaddr*>(&client), sizeof client) != n) {
                --answers_;
                answer_bytes_ -= static_cast<std::uint64_t>(n);
            }
        }
    }
    // The upstream sockets are known only to this function, so they are closed here and not in
    // stop().
    for (auto& [key, client] : clients)
        ::close(client.first);
}

}  // namespace snmp_testing
