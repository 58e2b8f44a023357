// The status read of one printer through dorvkxa5 (as an outside caller loads it) against
// snmpbulkwalk of the same subtrees on the same agent, and against the same walks made by
// Net-SNMP's library in this process (no program start on either side): wall time, and the
// requests and bytes the agent receives and sends, counted by a relay in front of it. The agent
// serves the demo's printer in use.
//
// usage: bench_status_read [--side ours|peer|library]   (one side only: its figures, no pair lines)
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_job_snmp.h"
#include "bench/bench_pairs.h"
#include "status_query/psw_api.h"
#include "snmp/testing/counting_relay.h"
#include "status_query/tests/psw_test_agent.h"

extern char** environ;

namespace {

// What one status read asks: the printer status, the six tables, and the jobs with their texts.
// For the peer, each reading's smallest subtree that holds the columns it reads.
const char* const kSubtrees[] = {
    "1.3.6.1.2.1.25.3.5.1",        // printer status and error state
    "1.3.6.1.2.1.25.2.3.1",        // storage
    "1.3.6.1.2.1.25.3.2.1",        // devices
    "1.3.6.1.2.1.43.8.2.1",        // input trays
    "1.3.6.1.2.1.43.9.2.1",        // output trays
    "1.3.6.1.2.1.43.11.1.1",       // supplies (toner)
    "1.3.6.1.2.1.43.18.1.1",       // alerts
    "1.3.6.1.4.1.64781.8.59",      // the job tables
    "1.3.6.1.4.1.64781.8.51",      // localization: current language, character set, texts
};

constexpr unsigned kTimeoutMs = 2000;
constexpr unsigned kRetries = 1;

#define PSW_FUNCTIONS(X)                                                                                          \
    X(PSWInit) X(PSWUnInit) X(PSWCommandString) X(PSWInitDeviceEx) X(PSWGetPrinterInfo)                          \
    X(PSWGetNumberOfStorageInfo) X(PSWGetNumberOfDeviceInfo) X(PSWGetNumberOfInputTrayInfo)                       \
    X(PSWGetNumberOfOutputTrayInfo) X(PSWGetNumberOfTonerInfo) X(PSWGetNumberOfAlertInfo) X(PSWGetNumberOfJobInfo)

#define DECLARE(name) __typeof__(&name) p_##name = nullptr;
PSW_FUNCTIONS(DECLARE)

std::string program_directory()
{
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string("./bench");
    return path.substr(0, path.rfind('/') + 1);
}

bool load_library()
{
    const std::string path = program_directory() + "../bin/dorvkxa5.so";
    void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "dlopen: %s\n", ::dlerror());
        return false;
    }
#define LOAD(name)                                                      \
    p_##name = reinterpret_cast<__typeof__(&name)>(::dlsym(lib, #name)); \
    if (!p_##name) {                                                    \
        std::fprintf(stderr, "missing %s\n", #name);                    \
        return false;                                                   \
    }
    PSW_FUNCTIONS(LOAD)
    return true;
}

double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Our side: a device handle opened once (SNMPv2c), then the whole status read.
class OurReader {
public:
    bool open(const std::string& address)
    {
        if (p_PSWInit(&handle_) != 0) return false;
        p_PSWCommandString(handle_, "CmdSetCommunityGetOption", "public");
        PSWSnmpV3Param none;
        std::memset(&none, 0, sizeof none);
        const long result = p_PSWInitDeviceEx(handle_, address.c_str(), 1, 1, none, kTimeoutMs, kRetries);
        if (result != 0) std::fprintf(stderr, "PSWInitDeviceEx: %ld\n", result);
        return result == 0;
    }
    ~OurReader()
    {
        if (handle_) p_PSWUnInit(handle_);
    }

    // False when a reading failed or found nothing.
    bool read()
    {
        PSWPrinterInfo info;
        int counts[7] = {};
        long results[8] = {
            p_PSWGetPrinterInfo(handle_, &info),          p_PSWGetNumberOfStorageInfo(handle_, &counts[0]),
            p_PSWGetNumberOfDeviceInfo(handle_, &counts[1]), p_PSWGetNumberOfInputTrayInfo(handle_, &counts[2]),
            p_PSWGetNumberOfOutputTrayInfo(handle_, &counts[3]), p_PSWGetNumberOfTonerInfo(handle_, &counts[4]),
            p_PSWGetNumberOfAlertInfo(handle_, &counts[5]),  p_PSWGetNumberOfJobInfo(handle_, 0, &counts[6]),
        };
        for (std::size_t k = 0; k < 8; ++k) {
            if (results[k] != 0) {
                std::fprintf(stderr, "reading %zu failed: %ld\n", k, results[k]);
                return false;
            }
        }
        for (int count : counts)
            if (count == 0) return false;
        return true;
    }

private:
    void* handle_ = nullptr;
};

std::vector<std::string> peer_command(const std::string& address, const char* subtree)
{
    return {"snmpbulkwalk", "-v2c", "-c", "public", "-m", "", "-On", "-t", "2", "-r", "1", address + ":161", subtree};
}

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + bench_shell_quote(word);
    return text;
}

// The peer's side: one snmpbulkwalk per subtree, one after the other, as a script would run them.
bool peer_read(const std::string& address)
{
    for (const char* subtree : kSubtrees) {
        std::vector<std::string> words = peer_command(address, subtree);
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s failed\n", joined(words).c_str());
            return false;
        }
    }
    return true;
}

// The library's side: the same walks, one after the other, by Net-SNMP's library.
bool library_read(const std::string& address)
{
    for (const char* subtree : kSubtrees) {
        if (bench_snmp_bulk_walk(address.c_str(), 161, subtree, kTimeoutMs) <= 0) {
            std::fprintf(stderr, "the library's walk of %s failed\n", subtree);
            return false;
        }
    }
    return true;
}

struct Side {
    std::vector<double> ms, packets, bytes;
};

// One timed run of a side, with the agent's counts of it.
template <class Run>
bool measure(snmp_testing::CountingRelay& relay, Side* side, Run run)
{
    relay.reset();
    const double start = now_ms();
    if (!run()) return false;
    side->ms.push_back(now_ms() - start);
    const snmp_testing::CountingRelay::Counts counts = relay.counts();
    side->packets.push_back(static_cast<double>(counts.requests));
    side->bytes.push_back(static_cast<double>(counts.request_bytes + counts.answer_bytes));
    return true;
}

void show(const char* name, const Side& side)
{
    std::printf("%s: %.2f ms, %.0f requests, %.0f bytes (requests and answers), medians of %zu\n", name,
                bench_median(side.ms), bench_median(side.packets), bench_median(side.bytes), side.ms.size());
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string side = argc == 3 && std::strcmp(argv[1], "--side") == 0 ? argv[2] : "";
    if (!load_library()) return 1;
    const std::vector<snmp_testing::AgentRecord> records =
        psw_testing::records_from_file(program_directory() + "../bin/demo_printer.snmprec");
    if (records.empty()) return 1;
    snmp_testing::LoopbackAgent agent;
    snmp_testing::AgentOptions options;
    options.address = psw_testing::own_loopback_address(11);
    options.ipv6 = false;
    options.records = records;
    if (!agent.start(options)) {
        std::fprintf(stderr, "agent: %s\n", agent.error().c_str());
        return 1;
    }
    // Both sides talk to port 161 of the relay's address, as the library must.
    const std::string address = psw_testing::own_loopback_address(12);
    snmp_testing::CountingRelay relay;
    if (!relay.start(address, 161, agent.address(), agent.port())) {
        std::fprintf(stderr, "relay: %s\n", relay.error().c_str());
        return 1;
    }
    OurReader ours_reader;
    if (!ours_reader.open(address)) return 1;

    const int repetitions = bench_repetitions(11);
    Side ours, peer, library;
    const bool all = side.empty();
    // One warm-up of each, then the sides in turn.
    if (!ours_reader.read() || !peer_read(address) || !library_read(address)) return 1;
    for (int k = 0; k < repetitions; ++k) {
        if ((all || side == "ours") && !measure(relay, &ours, [&] { return ours_reader.read(); })) return 1;
        if ((all || side == "peer") && !measure(relay, &peer, [&] { return peer_read(address); })) return 1;
        if ((all || side == "library") && !measure(relay, &library, [&] { return library_read(address); })) return 1;
    }
    if (all || side == "ours") show("status read", ours);
    if (all || side == "peer") {
        show("snmpbulkwalk", peer);
        for (const char* subtree : kSubtrees) std::printf("  %s\n", joined(peer_command(address, subtree)).c_str());
    }
    if (all || side == "library") show("Net-SNMP's library, the same walks", library);
    if (!all) return 0;

    const std::string self = argv[0];
    struct Pairing {
        const char* prefix;
        const Side& peer;
        const char* side;
    } pairings[] = {{"status.read", peer, "peer"}, {"status.read.library", library, "library"}};
    for (const Pairing& with : pairings) {
        BenchPair pair;
        pair.ours_command = bench_shell_quote(self) + " --side ours";
        pair.peer_command = bench_shell_quote(self) + " --side " + with.side;
        pair.goal = "<=1.0";
        const struct {
            const char* name;
            const char* unit;
            const std::vector<double> Side::*samples;
        } figures[] = {{".time", "ms", &Side::ms}, {".packets", "packets", &Side::packets}, {".bytes", "bytes", &Side::bytes}};
        for (const auto& figure : figures) {
            pair.name = std::string(with.prefix) + figure.name;
            pair.unit = figure.unit;
            pair.ours = bench_median(ours.*figure.samples);
            pair.peer = bench_median(with.peer.*figure.samples);
            bench_print_pair(pair);
        }
    }
    return 0;
}
