// Starts and stops snmpsimd on loopback with generated data, and probes it until it answers.
#include "snmp/testing/loopback_agent.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace snmp_testing {

namespace {

// A UDP socket bound to the IPv4 address and port (0: any) with the port it got, or -1.
int bound_socket(const char* address, unsigned short* port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(*port);
    ::inet_pton(AF_INET, address, &in.sin_addr);
    socklen_t length = sizeof in;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&in), sizeof in) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&in), &length) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(in.sin_port);
    return fd;
}

bool free_on(const char* address, unsigned short port)
{
    const int fd = bound_socket(address, &port);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}

// Picks a port that is free on the IPv4 address and, when asked, on [::1] and 127.0.0.1 too.
unsigned short free_port(const std::string& address, bool ipv6, bool also_127_0_0_1)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        unsigned short port = 0;
        const int fd = bound_socket(address.c_str(), &port);
        if (fd < 0) return 0;
        ::close(fd);
        if (also_127_0_0_1 && address != "127.0.0.1" && !free_on("127.0.0.1", port)) continue;
        if (!ipv6) return port;
        const int fd6 = ::socket(AF_INET6, SOCK_DGRAM, 0);
        sockaddr_in6 in6{};
        in6.sin6_family = AF_INET6;
        in6.sin6_addr = in6addr_loopback;
        in6.sin6_port = htons(port);
        const bool ok = ::bind(fd6, reinterpret_cast<sockaddr*>(&in6), sizeof in6) == 0;
        ::close(fd6);
        if (ok) return port;
    }
    return 0;
}

// A minimal SNMPv2c GET of sysUpTime.0, spelled out so that the probe needs nothing of ours.
std::string probe_message(const std::string& community)
{
    const unsigned char varbinds[] = {0x30, 0x0e, 0x30, 0x0c, 0x06, 0x08, 0x2b, 0x06, 0x01,
                                      0x02, 0x01, 0x01, 0x03, 0x00, 0x05, 0x00};
    std::string pdu = std::string("\x02\x01\x01\x02\x01\x00\x02\x01\x00", 9) +
                      std::string(reinterpret_cast<const char*>(varbinds), sizeof varbinds);
    pdu = std::string("\xa0", 1) + static_cast<char>(pdu.size()) + pdu;
    std::string body = std::string("\x02\x01\x01\x04", 4) + static_cast<char>(community.size()) + community + pdu;
    return std::string("\x30", 1) + static_cast<char>(body.size()) + body;
}

std::string pick_address()
{
    const unsigned n = 2 + static_cast<unsigned>(::getpid()) % 250;
    return "127.0.0." + std::to_string(n);
}

// snmpsimd over the records, one data file per community, and its v3 users.
std::vector<std::string> snmpsim_arguments(const AgentOptions& options, const std::string& directory)
{
    namespace fs = std::filesystem;
    const std::string data = directory + "/data", cache = directory + "/cache";
    fs::create_directories(data);
    fs::create_directories(cache);
    const std::vector<AgentRecord>& records = options.records.empty() ? printer_mib_records() : options.records;
    for (const std::string& community : options.communities) {
        std::ofstream out(data + "/" + community + ".snmprec");
        for (const AgentRecord& r : records) out << r.oid << '|' << r.type << '|' << r.value << '\n';
    }
    // The agent drops its privileges when run as root; it must still read the data and
    // write its index into the cache.
    ::chmod(directory.c_str(), 0755);
    ::chmod(data.c_str(), 0755);
    ::chmod(cache.c_str(), 0777);
    for (const auto& entry : fs::directory_iterator(data)) ::chmod(entry.path().c_str(), 0644);

    std::vector<std::string> args = {"snmpsimd", "--data-dir=" + data, "--cache-dir=" + cache,
                                     "--logging-method=file:" + directory + "/agent.log"};
    if (::geteuid() == 0) {
        args.push_back("--process-user=nobody");
        args.push_back("--process-group=nogroup");
    }
    for (const AgentUser& u : options.users) {
        args.push_back("--v3-user=" + u.name);
        if (!u.auth_protocol.empty()) {
            args.push_back("--v3-auth-key=" + u.auth_key);
            args.push_back("--v3-auth-proto=" + u.auth_protocol);
        }
        if (!u.priv_protocol.empty()) {
            args.push_back("--v3-priv-key=" + u.priv_key);
            args.push_back("--v3-priv-proto=" + u.priv_protocol);
        }
    }
    return args;
}

// snmpd in the foreground with a configuration of its own only: read communities and v3 users,
// its persistent state kept in the agent's directory.
std::vector<std::string> snmpd_arguments(const AgentOptions& options, const std::string& directory)
{
    const std::string config = directory + "/snmpd.conf";
    std::ofstream out(config);
    for (const std::string& community : options.communities) out << "rocommunity " << community << "\n";
    for (const AgentUser& u : options.users) {
        out << "createUser " << u.name;
        if (!u.auth_protocol.empty()) out << ' ' << u.auth_protocol << ' ' << u.auth_key;
        if (!u.priv_protocol.empty()) out << ' ' << u.priv_protocol << ' ' << u.priv_key;
        out << "\nrouser " << u.name << ' '
            << (u.priv_protocol.empty() ? (u.auth_protocol.empty() ? "noauth" : "auth") : "priv") << '\n';
    }
    out << "sysName QX-M470\n";
    out.close();
    return {"snmpd", "-f", "-C", "-c", config, "-Lf", directory + "/agent.log", "--persistentDir=" + directory + "/state"};
}

// Sleeps without anything a forked child of a threaded program may not call.
void pause_ms(int ms)
{
    ::poll(nullptr, 0, ms);
}

// Stops the agent: SIGTERM to it and its group, SIGKILL after about 2 s.
void end_agent(pid_t agent)
{
    int status = 0;
    ::kill(-agent, SIGTERM);
    ::kill(agent, SIGTERM);
    for (int k = 0; k < 100; ++k) {
        if (::waitpid(agent, &status, WNOHANG) == agent) return;
        pause_ms(20);
    }
    ::kill(-agent, SIGKILL);
    ::kill(agent, SIGKILL);
    ::waitpid(agent, &status, 0);
}

// The keeper, in the child of fork(): starts the agent and stops it when the lifeline (whose
// other end only the test process holds) closes, however that process ends, then removes the
// agent's files. It exits with the agent when the agent ends by itself. The agent cannot be
// tied to the test process directly: snmpsimd run as root drops to "nobody", and a change of
// user clears a parent-death signal.
[[noreturn]] void run_keeper(int lifeline, char** argv, const char* output, const char* directory)
{
    // Own process group, so that a signal to the test's group leaves the keeper to clean up;
    // no descriptor but the lifeline, so that it never holds another agent's lifeline open.
    ::setpgid(0, 0);
    if (lifeline != 3) {
        ::dup2(lifeline, 3);
        lifeline = 3;
    }
    if (::close_range(4, ~0U, 0) != 0)
        for (int fd = 4; fd < 4096; ++fd) ::close(fd);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
        if (null > 3) ::close(null);
    }
    const pid_t agent = ::fork();
    if (agent < 0) ::_exit(127);
    if (agent == 0) {
        ::close(lifeline);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // for the keeper's own death, where the user stays
        const int fd = ::open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::setpgid(0, 0);
        ::execvp(argv[0], argv);
        ::_exit(127);
    }
    ::setpgid(agent, agent);
    for (;;) {
        int status = 0;
        if (::waitpid(agent, &status, WNOHANG) == agent)
            ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        pollfd p{lifeline, POLLIN, 0};
        if (::poll(&p, 1, 100) == 1) break;  // closed: stop() or the test process ended
    }
    end_agent(agent);
    const char* remove[] = {"rm", "-rf", "--", directory, nullptr};
    ::execvp(remove[0], const_cast<char**>(remove));
    ::_exit(0);
}

}  // namespace

bool LoopbackAgent::answers(const std::string& community) const
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    ::inet_pton(AF_INET, address_.c_str(), &to.sin_addr);
    const std::string message = probe_message(community);
    ::sendto(fd, message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    pollfd p{fd, POLLIN, 0};
    const bool answered = ::poll(&p, 1, 200) == 1;
    ::close(fd);
    return answered;
}

bool LoopbackAgent::start(const AgentOptions& options)
{
    stop();
    error_.clear();
    address_ = options.address.empty() ? pick_address() : options.address;
    port_ = options.port ? options.port : free_port(address_, options.ipv6, options.broadcast);
    if (port_ == 0) {
        error_ = "no free port on " + address_;
        return false;
    }
    char pattern[] = "/tmp/pmc-agent-XXXXXX";
    if (!::mkdtemp(pattern)) {
        error_ = "cannot make a temporary directory";
        return false;
    }
    directory_ = pattern;
    std::vector<std::string> args = options.program == AgentProgram::snmpd ? snmpd_arguments(options, directory_)
                                                                            : snmpsim_arguments(options, directory_);
    const std::string endpoint = address_ + ":" + std::to_string(port_);
    const std::string endpoint6 = "[::1]:" + std::to_string(port_);
    if (options.program == AgentProgram::snmpd) {
        args.push_back("udp:" + endpoint);
        if (options.ipv6) args.push_back("udp6:" + endpoint6);
    } else {
        args.push_back("--agent-udpv4-endpoint=" + endpoint);
        if (options.ipv6) args.push_back("--agent-udpv6-endpoint=" + endpoint6);
        if (options.broadcast) {
            // A broadcast to 127.255.255.255 is answered from 127.0.0.1, so the agent must also be
            // reachable there for the requests that follow a discovery.
            args.push_back("--agent-udpv4-endpoint=127.255.255.255:" + std::to_string(port_));
            if (address_ != "127.0.0.1") args.push_back("--agent-udpv4-endpoint=127.0.0.1:" + std::to_string(port_));
        }
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string output = directory_ + "/agent.out";

    int lifeline[2];
    if (::pipe2(lifeline, O_CLOEXEC) != 0) {
        error_ = "cannot make the keeper's pipe";
        return false;
    }
    pid_ = ::fork();
    if (pid_ < 0) {
        ::close(lifeline[0]);
        ::close(lifeline[1]);
        error_ = "fork failed";
        return false;
    }
    if (pid_ == 0) {
        ::close(lifeline[1]);
        run_keeper(lifeline[0], argv.data(), output.c_str(), directory_.c_str());
    }
    ::close(lifeline[0]);
    lifeline_ = lifeline[1];
    const std::string probe_community = options.communities.empty() ? "public" : options.communities.front();
    for (int k = 0; k < 100; ++k) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            ::close(lifeline_);
            lifeline_ = -1;
            std::ifstream in(output);
            error_ = "agent ended at start: " + std::string(std::istreambuf_iterator<char>(in), {});
            return false;
        }
        if (answers(probe_community)) return true;
    }
    error_ = "agent did not answer on " + address_ + ":" + std::to_string(port_);
    stop();
    return false;
}

void LoopbackAgent::stop()
{
    if (pid_ > 0) {
        // The keeper stops the agent (at most about 2 s) once its lifeline closes.
        ::close(lifeline_);
        lifeline_ = -1;
        int status = 0;
        for (int k = 0; k < 250 && ::waitpid(pid_, &status, WNOHANG) == 0; ++k) ::usleep(20000);
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    if (!directory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
        directory_.clear();
    }
}

const std::vector<AgentUser>& shared_agent_users()
{
    static const std::vector<AgentUser> users = {
        {"plainuser", "", "", "", ""},
        {"md5user", "MD5", "md5authpass", "", ""},
        {"shauser", "SHA", "shaauthpass", "", ""},
        {"desuser", "MD5", "desauthpass", "DES", "desprivpass"},
        {"aesuser", "SHA", "aesauthpass", "AES", "aesprivpass"},
    };
    return users;
}

namespace {

struct SharedAgent {
    LoopbackAgent agent;
    bool tried = false;
    bool ok = false;
    ~SharedAgent() { agent.stop(); }
};

SharedAgent& shared()
{
    static SharedAgent instance;
    return instance;
}

// Stops the agent also when a test ends the program through a fatal signal of gtest's own
// (the destructor above covers a normal exit).
void stop_shared_agent_at_exit() { shared().agent.stop(); }

}  // namespace

LoopbackAgent* shared_printer_agent()
{
    SharedAgent& s = shared();
    if (!s.tried) {
        s.tried = true;
        AgentOptions options;
        options.broadcast = true;
        options.users = shared_agent_users();
        s.ok = s.agent.start(options);
        if (!s.ok) std::fprintf(stderr, "loopback agent: %s\n", s.agent.error().c_str());
        std::atexit(stop_shared_agent_at_exit);
    }
    return s.ok ? &s.agent : nullptr;
}

unsigned short silent_port(const std::string& address)
{
    // The socket stays open for the life of the process: its port stays ours and silent.
    unsigned short port = 0;
    return bound_socket(address.c_str(), &port) >= 0 ? port : 0;
}

}  // namespace snmp_testing
