// A UDP relay on loopback that forwards datagrams to an agent and counts them on the agent's side.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace snmp_testing {

// Listens on listen_address:listen_port; every datagram from a client goes to the agent from a
// socket of that client's own, and the agent's answers go back to the client from the listening
// address, so the client sees the relay as the agent.
class CountingRelay {
public:
    CountingRelay() = default;
    ~CountingRelay() { stop(); }
    CountingRelay(const CountingRelay&) = delete;
    CountingRelay& operator=(const CountingRelay&) = delete;

    // False with a reason in error() when a socket cannot be made.
    bool start(const std::string& listen_address, unsigned short listen_port, const std::string& agent_address,
               unsigned short agent_port);
    void stop();
    // The port it listens on (the one given, or the one the system chose for 0).
    unsigned short port() const { return port_; }
    // Bytes put after every answer the agent sends back; set before start().
    void append_to_answers(const std::string& bytes) { answer_suffix_ = bytes; }

    // Datagrams and bytes that reached the agent (requests) and that it sent back (answers).
    struct Counts {
        std::uint64_t requests = 0;
        std::uint64_t request_bytes = 0;
        std::uint64_t answers = 0;
        std::uint64_t answer_bytes = 0;
        std::uint64_t clients = 0;  // client addresses and ports first seen since the last reset
    };
    Counts counts() const;
    void reset();

    const std::string& error() const { return error_; }

private:
    void run();

    int listen_ = -1;
    int wake_[2] = {-1, -1};
    std::string agent_address_;
    std::string answer_suffix_;
    unsigned short agent_port_ = 0;
    unsigned short port_ = 0;
    std::thread thread_;
    std::atomic<std::uint64_t> requests_{0}, request_bytes_{0}, answers_{0}, answer_bytes_{0}, clients_{0};
    std::string error_;
};

}  // namespace snmp_testing
