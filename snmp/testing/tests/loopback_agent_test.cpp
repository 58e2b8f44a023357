// Checks the agent fixture with Net-SNMP's own command-line tools.
#include "snmp/testing/loopback_agent.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace snmp_testing;

namespace {

// Drives Net-SNMP's command-line tools through the shell against agents on loopback and compares
// what they print with the printer's values. The helper merges the tool's error output into its
// result, which is how the negative checks see "Timeout", and strips trailing line ends so that a
// one-line answer compares exactly. One test uses the shared agent; the other two start an agent
// of their own, under a separate community and over IPv4 only, and end it by stop() or by killing
// the process that holds it. In those two, a successful read comes before the end, so that the
// later timeout means something.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

std::string peer(const LoopbackAgent& agent) { return agent.address() + ":" + std::to_string(agent.port()); }

}  // namespace

TEST(LoopbackAgent, ServesPrinterDataOverV1V2cV3AndIpv6)
{
    LoopbackAgent* agent = shared_printer_agent();
    ASSERT_NE(agent, nullptr);
    // -Ovq prints the bare value without OID and type, so the expected strings hold the value
    // alone. One second and one retry bound an unanswered request to about two seconds.
    const std::string get = "snmpget -Ovq -t 1 -r 1 ";
    EXPECT_EQ(run(get + "-v2c -c public " + peer(*agent) + " 1.3.6.1.2.1.1.2.0"),
              "iso.3.6.1.4.1.64783.1.2.1.7.81.88.45.77.52.55.48");
    EXPECT_EQ(run(get + "-v1 -c public udp6:[::1]:" + std::to_string(agent->port()) + " 1.3.6.1.2.1.1.5.0"),
              "\"QX-M470\"");
    // -n names the SNMPv3 context. The agent offers each community's data under a context of the
    // same name, hence "public" here as well.
    EXPECT_EQ(run(get + "-v3 -u aesuser -l authPriv -a SHA -A aesauthpass -x AES -X aesprivpass -n public " +
                  peer(*agent) + " 1.3.6.1.2.1.43.11.1.1.9.1.3"),
              "10");
    EXPECT_EQ(run(get + "-v3 -u plainuser -l noAuthNoPriv -n public " + peer(*agent) + " 1.3.6.1.2.1.1.5.0"),
              "\"QX-M470\"");
    // A wrong community is not refused but left unanswered, so the tool gives up with its timeout
    // message. That message holds more than this word, hence find() and not equality.
    EXPECT_NE(run(get + "-v2c -c wrong " + peer(*agent) + " 1.3.6.1.2.1.1.5.0").find("Timeout"), std::string::npos);
}

TEST(LoopbackAgent, StopEndsTheAgent)
{
    LoopbackAgent agent;
    AgentOptions options;
    options.ipv6 = false;
    options.communities = {"alpha"};
    ASSERT_TRUE(agent.start(options)) << agent.error();
    // Taken while the agent runs, so that the same address and port can be asked again after
    // stop().
    const std::string target = peer(agent);
    EXPECT_EQ(run("snmpget -Ovq -t 1 -r 0 -v2c -c alpha " + target + " 1.3.6.1.2.1.1.5.0"), "\"QX-M470\"");
    agent.stop();
    EXPECT_FALSE(agent.running());
    EXPECT_NE(run("snmpget -Ovq -t 0.3 -r 0 -v2c -c alpha " + target + " 1.3.6.1.2.1.1.5.0").find("Timeout"),
              std::string::npos);
}

namespace {

// The processes whose command line names the agent's directory: the agent, while it runs.
std::vector<pid_t> processes_naming(const std::string& directory)
{
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // /proc also holds entries such as self and meminfo. Only names made of digits are
        // processes, which also lets stoi() below succeed.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process may end while it is read: its cmdline then reads as an error, not as text.
        const int fd = ::open((entry.path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        // Zero bytes separate the arguments in cmdline, so the text is gathered by length. Treated
        // as a C string it would end after the program name, and the directory would not be found.
        std::string line;
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0) line.append(buffer, static_cast<std::size_t>(got));
        ::close(fd);
        if (line.find(directory) != std::string::npos) found.push_back(std::stoi(name));
    }
    return found;
}

}  // namespace

// A test program killed in the middle of its tests takes its agents with it.
TEST(LoopbackAgent, EndsWithTheProcessThatStartedIt)
{
    // The child reports one line through this pipe: "address:port directory" on success, or
    // "failed" and the reason.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // This program runs no other thread here, so the child may start an agent after fork().
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(report[0]);
        LoopbackAgent agent;
        AgentOptions options;
        options.ipv6 = false;
        options.communities = {"holder"};
        const std::string line =
            agent.start(options) ? peer(agent) + " " + agent.directory() + "\n" : "failed " + agent.error() + "\n";
        // _Exit() leaves without running the exit handlers and static destructors that the child
        // inherited from the test program.
        if (::write(report[1], line.data(), line.size()) < 0) std::_Exit(1);
        for (;;) ::pause();  // killed below, so the destructor never runs
    }
    ::close(report[1]);
    // Read byte by byte up to the line end, because the child stays alive with its end of the pipe
    // open and end of file would not come. If the child dies early, the read returns 0 and the
    // missing space is caught below.
    std::string line;
    char c;
    while (::read(report[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(report[0]);
    const std::size_t space = line.find(' ');
    ASSERT_NE(space, std::string::npos) << line;
    ASSERT_NE(line.substr(0, space), "failed") << line;
    const std::string target = line.substr(0, space), directory = line.substr(space + 1);
    EXPECT_EQ(run("snmpget -Ovq -t 1 -r 0 -v2c -c holder " + target + " 1.3.6.1.2.1.1.5.0"), "\"QX-M470\"");
    // Proves that the search can find the running agent. Without it, the later check for an empty
    // list would also pass if the directory never stood on a command line.
    EXPECT_FALSE(processes_naming(directory).empty());

    // SIGKILL cannot be caught, so no code of the child gets a chance to stop the agent.
    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    bool gone = false, removed = false;
    // The clean-up runs in other processes after the kill, so it is polled: 200 rounds with 50 ms
    // between them give about 10 s. Both conditions are read anew in each round, and the loop ends
    // early once both hold.
    for (int k = 0; k < 200 && !(gone && removed); ++k) {
        if (k > 0) ::usleep(50000);
        removed = !std::filesystem::exists(directory);
        gone = processes_naming(directory).empty();
    }
    EXPECT_TRUE(gone) << "the agent outlived the process that started it";
    EXPECT_TRUE(removed) << "its files stayed behind";
    EXPECT_NE(run("snmpget -Ovq -t 0.3 -r 0 -v2c -c holder " + target + " 1.3.6.1.2.1.1.5.0").find("Timeout"),
              std::string::npos);
    // Leaves no agent behind when the checks above have failed; otherwise the list is empty.
    for (pid_t left : processes_naming(directory)) ::kill(left, SIGKILL);
}
