// The job path against the raw socket: a job through the language monitor and the Standard
// TCP/IP port monitor to a discard sink on loopback, passed through (the device is not our
// model) and wrapped (it is), against a plain send() loop to the same sink; and the spooler
// host program sending a job file against `cat file > /dev/tcp/...`, with the host's fixed cost
// per job against the waits its monitor must make, and its peak memory for a large and a small
// job, and its whole time against cat's and those waits; and the host sending a queue of ten 1 MB jobs through one open port (`--queue`) against
// `cat` of the same bytes and one set of those waits. Rates are taken at the sink, from the
// first byte of a job to its last.
//
// usage: bench_job_path [--only <pair name>] [--side ours|peer] [--megabytes N]
//        bench_job_path --measure <program> [arguments]   (its time and peak memory)
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_job_snmp.h"
#include "bench/bench_pairs.h"
#include "language_monitor/port/lm_settings.h"
#include "language_monitor/status/lm_snmp_client.h"
#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"
#include "snmp/testing/loopback_agent.h"

extern char** environ;

namespace {

// The waits the monitor must make in a host's run of one job on a Standard TCP/IP port: the
// pause before a closed port's record goes, and for a wrapped job the pause of finishing its
// job record as the port closes (the record stays until the printer's job table reports the
// job's end, which the sink never does); besides them the device poll at the job's start.
constexpr double kClosedPortRecordWaitMs = 300;
constexpr double kFinishedRecordsWaitMs = 200;
constexpr double kFixedCostAllowanceMs = 50;
constexpr std::size_t kSmallJobBytes = 1u << 20;
constexpr int kQueuedJobs = 10;

double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// --- the sink -------------------------------------------------------------------------------

// What one connection brought to the sink.
struct Arrival {
    std::size_t bytes = 0;
    double first_ms = 0;
    double last_ms = 0;
    double rate_mb_s() const { return last_ms > first_ms ? bytes / 1e6 / ((last_ms - first_ms) / 1e3) : 0; }
};

// A TCP listener on a loopback address that reads and forgets everything, and keeps the size
// and the first and last arrival times of each connection.
class DiscardSink {
public:
    bool start(const std::string& address)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener_ < 0) return false;
        const int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        inet_pton(AF_INET, address.c_str(), &at.sin_addr);
        socklen_t length = sizeof at;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length) != 0)
            return false;
        port_ = ntohs(at.sin_port);
        if (::pipe2(wake_, O_CLOEXEC) != 0) return false;
        thread_ = std::thread([this] { serve(); });
        return true;
    }
    ~DiscardSink()
    {
        if (thread_.joinable()) {
            (void)!::write(wake_[1], "x", 1);
            thread_.join();
        }
        for (int fd : {listener_, wake_[0], wake_[1]})
            if (fd >= 0) ::close(fd);
    }
    unsigned short port() const { return port_; }

    // Waits (bounded) until a connection of at least `bytes` has closed; false when none did.
    bool take(std::size_t bytes, Arrival& arrival, int timeout_ms = 120000)
    {
        std::unique_lock<std::mutex> guard(lock_);
        const bool found = changed_.wait_for(guard, std::chrono::milliseconds(timeout_ms), [&] {
            for (const Arrival& a : closed_)
                if (a.bytes >= bytes) return true;
            return false;
        });
        if (!found) return false;
        for (const Arrival& a : closed_)
            if (a.bytes >= bytes) arrival = a;
        closed_.clear();
        return true;
    }

    // Waits (bounded) until `count` connections of at least `bytes` each have closed.
    bool take_all(int count, std::size_t bytes, int timeout_ms = 120000)
    {
        std::unique_lock<std::mutex> guard(lock_);
        const bool found = changed_.wait_for(guard, std::chrono::milliseconds(timeout_ms), [&] {
            int n = 0;
            for (const Arrival& a : closed_) n += a.bytes >= bytes ? 1 : 0;
            return n >= count;
        });
        closed_.clear();
        return found;
    }

private:
    void serve()
    {
        std::vector<char> buffer(1 << 20);
        std::map<int, Arrival> open;
        while (true) {
            std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            for (const auto& entry : open) fds.push_back({entry.first, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[0].revents != 0) return;
            if (fds[1].revents & POLLIN) {
                const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) open[fd] = Arrival{};
            }
            for (std::size_t k = 2; k < fds.size(); ++k) {
                if (fds[k].revents == 0) continue;
                Arrival& arrival = open[fds[k].fd];
                const ssize_t got = ::recv(fds[k].fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
                if (got > 0) {
                    const double t = now_ms();
                    if (arrival.bytes == 0) arrival.first_ms = t;
                    arrival.last_ms = t;
                    arrival.bytes += static_cast<std::size_t>(got);
                    continue;
                }
                if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                ::close(fds[k].fd);
                {
                    std::lock_guard<std::mutex> guard(lock_);
                    closed_.push_back(arrival);
                }
                changed_.notify_all();
                open.erase(fds[k].fd);
            }
        }
    }

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    unsigned short port_ = 0;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Arrival> closed_;
};

// --- the road to the sink -------------------------------------------------------------------

// One kind of job: a queue on its own Standard TCP/IP port, whose device (the SNMP agent on
// the port's address) is ours or another maker's.
struct Road {
    const char* kind;           // "passthrough", "wrapped"
    const char16_t* queue;
    const char16_t* port;
    const char* address;
    bool our_device;
    DiscardSink sink;
    snmp_testing::LoopbackAgent agent;
};

void set_setting_dword(const char* name, DWORD value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, LM_SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != 0)
        return;
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void set_setting_text(const char* name, const char* value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, LM_SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != 0)
        return;
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(key);
}

// The device id of a ready printer of our model, or of another maker's.
std::string device_id(bool ours)
{
    std::vector<std::uint8_t> record(60, 0);
    record[3] = 0x05;
    return std::string(ours ? "MFG:QUARN;CMD:PJL,PCLXL;MDL:QX-M470" : "MFG:OTHER;CMD:PJL,PCLXL;MDL:LP-1") +
           ";CLS:PRINTER;STS:" + printer_sim::status_field_from_record(record) + ";";
}

// The sink, the agent, the port and the queue of a road; both agents share one UDP port, as
// the monitor's SNMP port is one setting.
bool prepare(Road& road, unsigned short agent_port)
{
    if (!road.sink.start(road.address)) {
        std::fprintf(stderr, "sink on %s: %s\n", road.address, std::strerror(errno));
        return false;
    }
    static std::vector<std::string> ids;
    ids.push_back(device_id(road.our_device));
    snmp_testing::AgentOptions options;
    options.address = road.address;
    options.ipv6 = false;
    options.port = agent_port;
    options.records = {{"1.3.6.1.2.1.1.1.0", "4", "Colour laser"}, {LM_DEVICE_ID_OID, "4", ids.back().c_str()}};
    if (!road.agent.start(options)) {
        std::fprintf(stderr, "agent on %s: %s\n", road.address, road.agent.error().c_str());
        return false;
    }
    spooler::PortRecord port;
    port.name = road.port;
    port.monitor = u"TCPMON.DLL";
    port.description = u"Standard TCP/IP Port";
    port.address = win32::utf8_to_wide(road.address);
    port.port_number = road.sink.port();
    spooler::store_put_port(port);
    printer_sim::store_model_queue(road.queue, road.port);
    return true;
}

// A job of our printer's language: its own PJL, then `size` bytes that hold no escape.
std::string make_job(std::size_t size)
{
    const std::string uel = "\x1b%-12345X";
    std::string job = uel + "@PJL JOB NAME=\"bench\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n";
    const std::size_t head = job.size();
    job.resize(size, '\0');
    std::uint32_t state = 2463534242u;
    for (std::size_t i = head; i < size - uel.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const char c = static_cast<char>(state >> 24);
        job[i] = c == '\x1b' ? '\x1c' : c;
    }
    job.replace(size - uel.size(), uel.size(), uel);
    return job;
}

// --- the sides ------------------------------------------------------------------------------

// A plain send() loop of `job` in `write_size` pieces to the sink.
bool raw_send(Road& road, const std::string& job, std::size_t write_size, Arrival& arrival)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(road.sink.port());
    inet_pton(AF_INET, road.address, &at.sin_addr);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return false;
    for (std::size_t offset = 0; offset < job.size();) {
        const ssize_t n = ::send(fd, job.data() + offset, std::min(write_size, job.size() - offset), MSG_NOSIGNAL);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        offset += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return road.sink.take(job.size() - 64, arrival);
}

// The monitors loaded in this process and the road's port open through them.
struct OpenRoad {
    spooler::LoadedMonitor language;
    spooler::LoadedMonitor below;
    spooler::PortStack stack;
};

bool open_road(Road& road, OpenRoad& open)
{
    const std::string dir = spooler::module_directory();
    if (!spooler::monitor_load(dir + "/dorvkzil.so", open.language) || !spooler::monitor_load(dir + "/tcpmon.so", open.below))
        return false;
    return spooler::port_stack_open(&open.language, open.below, road.port, road.queue, open.stack);
}

void close_road(OpenRoad& open)
{
    spooler::port_stack_close(open.stack);
    spooler::monitor_unload(open.below);
    spooler::monitor_unload(open.language);
}

// The job through the monitor and the port monitor in `write_size` pieces, as the spooler hands them.
bool monitor_send(Road& road, OpenRoad& open, const std::string& job, std::size_t write_size, Arrival& arrival)
{
    spooler::JobRun run;
    run.chunk_size = static_cast<DWORD>(write_size);
    if (!spooler::run_job(open.stack, road.queue, u"bench", job, run)) {
        std::fprintf(stderr, "%s job failed: %u\n", road.kind, GetLastError());
        return false;
    }
    return road.sink.take(job.size() - 64, arrival);
}

struct Process {
    double wall_ms = 0;
    long peak_kb = 0;
};

// Runs a program to its end with its standard output to /dev/null and says its wall time and
// peak resident memory on standard output ("<ms> <KiB>"); its exit status. Run as its own
// process (--measure), so that the program's peak is not the bench's own: a spawned process
// keeps the peak of the memory it began in.
int measure_program(char** argv)
{
    const double start = now_ms();
    const pid_t pid = ::fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) ::dup2(null, 1);
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return 1;
    std::printf("%.3f %ld\n", now_ms() - start, usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Runs a program through this program's --measure; false when it could not start or failed.
bool run_program(const std::string& self, const std::vector<std::string>& words, Process& process)
{
    std::vector<std::string> copy = {self, "--measure"};
    copy.insert(copy.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : copy) argv.push_back(word.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    ::close(out[0]);
    if (spawned != 0) return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    if (std::sscanf(said.c_str(), "%lf %ld", &process.wall_ms, &process.peak_kb) != 2) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + bench_shell_quote(word);
    return text;
}

std::vector<std::string> host_command(const std::string& state, const Road& road, const std::string& file)
{
    return {"/usr/bin/env", "PACKAGE_STATE_DIR=" + state, spooler::module_directory() + "/spooler_host",
            win32::wide_to_utf8(road.queue), file};
}

std::vector<std::string> cat_command(const Road& road, const std::string& file)
{
    return {"/bin/bash", "-c",
            "cat " + bench_shell_quote(file) + " > /dev/tcp/" + road.address + "/" + std::to_string(road.sink.port())};
}

std::vector<std::string> queue_host_command(const std::string& state, const Road& road)
{
    return {"/usr/bin/env", "PACKAGE_STATE_DIR=" + state, spooler::module_directory() + "/spooler_host", "--queue",
            win32::wide_to_utf8(road.queue)};
}

// Spools `count` jobs of `job` into the road's queue, as applications leave them for the host.
bool spool_jobs(const Road& road, const std::string& job, int count)
{
    for (int k = 0; k < count; ++k) {
        HANDLE printer = nullptr;
        if (!OpenPrinterW(const_cast<LPWSTR>(road.queue), &printer, nullptr)) return false;
        DOC_INFO_1W info{const_cast<LPWSTR>(u"bench"), nullptr, const_cast<LPWSTR>(u"RAW")};
        DWORD written = 0;
        const bool spooled = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info)) != 0 &&
                             WritePrinter(printer, const_cast<char*>(job.data()), static_cast<DWORD>(job.size()), &written) &&
                             written == job.size() && EndDocPrinter(printer);
        ClosePrinter(printer);
        if (!spooled) return false;
    }
    return true;
}

// One GET of the device id from the road's agent: the device poll the monitor makes at the
// start of a job on a Standard TCP/IP port.
bool device_poll(const Road& road, double& ms)
{
    return bench_snmp_get_ms(road.address, road.agent.port(), LM_DEVICE_ID_OID, ms);
}

struct Samples {
    std::vector<double> ours, peer;
};

struct Options {
    std::string only;
    std::string side;
    std::size_t megabytes = 100;
};

bool wanted(const Options& options, const std::string& name) { return options.only.empty() || options.only == name; }

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--measure") == 0) return measure_program(argv + 2);
    Options options;
    for (int k = 1; k + 1 < argc; k += 2) {
        if (std::strcmp(argv[k], "--only") == 0) options.only = argv[k + 1];
        else if (std::strcmp(argv[k], "--side") == 0) options.side = argv[k + 1];
        else if (std::strcmp(argv[k], "--megabytes") == 0) options.megabytes = std::strtoul(argv[k + 1], nullptr, 10);
    }
    const bool ours_side = options.side != "peer";
    const bool peer_side = options.side != "ours";

    const std::string state = win32::create_temporary_directory("bench_job_path");
    win32::set_state_directory(state);
    printer_sim::list_model_in_status_monitor();

    Road roads[2];
    roads[0].kind = "passthrough";
    roads[0].queue = u"Other Printer";
    roads[0].port = u"IP_127.0.0.21";
    roads[0].address = "127.0.0.21";
    roads[0].our_device = false;
    roads[1].kind = "wrapped";
    roads[1].queue = u"Colour Laser";
    roads[1].port = u"IP_127.0.0.22";
    roads[1].address = "127.0.0.22";
    roads[1].our_device = true;
    if (!prepare(roads[0], 0) || !prepare(roads[1], roads[0].agent.port())) return 1;
    set_setting_dword("SnmpPort", roads[0].agent.port());
    set_setting_dword("SnmpTimeout", 1000);
    set_setting_text("SnmpCommunity", "public");

    const std::size_t size = options.megabytes << 20;
    const std::string job = make_job(size);
    const std::string job_file = state + "/job.prn";
    const std::string small_file = state + "/small.prn";
    std::ofstream(job_file, std::ios::binary) << job;
    std::ofstream(small_file, std::ios::binary) << make_job(kSmallJobBytes);
    const int repetitions = bench_repetitions(15);
    const std::string self = argv[0];
    char exe[4096] = {};
    const ssize_t exe_length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string self_exe = exe_length > 0 ? std::string(exe, static_cast<std::size_t>(exe_length)) : self;
    auto command_of = [&](const std::string& name, const char* side) {
        return bench_shell_quote(self) + " --only " + name + " --side " + side;
    };
    std::vector<BenchPair> pairs;
    auto report = [&](const std::string& name, const char* unit, const Samples& samples, const char* goal,
                      const std::string& peer_command) {
        BenchPair pair;
        pair.name = name;
        pair.unit = unit;
        pair.ours = bench_median(samples.ours);
        pair.peer = bench_median(samples.peer);
        pair.goal = goal;
        pair.ours_command = command_of(name, "ours");
        pair.peer_command = peer_command;
        std::printf("%s: ours %.6g %s, peer %.6g %s, medians of %zu and %zu\n", name.c_str(), pair.ours, unit, pair.peer,
                    unit, samples.ours.size(), samples.peer.size());
        std::fflush(stdout);
        if (options.side.empty()) pairs.push_back(pair);
    };

    // In this process: the job handed to the monitor in pieces of 4 KiB and 64 KiB.
    for (Road& road : roads) {
        for (std::size_t write_size : {std::size_t(4096), std::size_t(65536)}) {
            const std::string name = std::string("job.") + road.kind + (write_size == 4096 ? ".4k" : ".64k");
            if (!wanted(options, name)) continue;
            OpenRoad open;
            if (!open_road(road, open)) {
                std::fprintf(stderr, "%s: the port does not open (%u)\n", name.c_str(), GetLastError());
                return 1;
            }
            Samples rates;
            for (int k = 0; k < repetitions; ++k) {
                Arrival arrival;
                if (ours_side) {
                    if (!monitor_send(road, open, job, write_size, arrival)) return 1;
                    rates.ours.push_back(arrival.rate_mb_s());
                }
                if (peer_side) {
                    if (!raw_send(road, job, write_size, arrival)) return 1;
                    rates.peer.push_back(arrival.rate_mb_s());
                }
            }
            close_road(open);
            report(name, "MB/s", rates, ">=0.9", command_of(name, "peer"));
        }
    }

    // The spooler host program with a job file against cat to /dev/tcp; the host's fixed cost
    // against the waits its monitor must make; its peak memory for the large and a small job.
    for (Road& road : roads) {
        const std::string rate_name = std::string("job.host.") + road.kind;
        const std::string fixed_name = rate_name + ".fixed";
        const std::string memory_name = rate_name + ".memory";
        const std::string whole_name = rate_name + ".whole";
        if (!wanted(options, rate_name) && !wanted(options, fixed_name) && !wanted(options, memory_name) &&
            !wanted(options, whole_name))
            continue;
        Samples rates, fixed, memory, whole;
        double waits_ms = 0;  // the last device poll and the named waits, for cat's side
        for (int k = 0; k < repetitions; ++k) {
            Arrival arrival;
            Process process;
            if (ours_side) {
                if (!run_program(self_exe, host_command(state, road, job_file), process) || !road.sink.take(size - 64, arrival)) {
                    std::fprintf(stderr, "%s: %s failed\n", rate_name.c_str(), joined(host_command(state, road, job_file)).c_str());
                    return 1;
                }
                rates.ours.push_back(arrival.rate_mb_s());
                fixed.ours.push_back(process.wall_ms - (arrival.last_ms - arrival.first_ms));
                memory.ours.push_back(static_cast<double>(process.peak_kb));
                double poll_ms = 0;
                if (!device_poll(road, poll_ms)) return 1;
                const double named_waits_ms = kClosedPortRecordWaitMs + (road.our_device ? kFinishedRecordsWaitMs : 0);
                fixed.peer.push_back(named_waits_ms + poll_ms + kFixedCostAllowanceMs);
                whole.ours.push_back(process.wall_ms);
                waits_ms = named_waits_ms + poll_ms;
                Process small;
                if (!run_program(self_exe, host_command(state, road, small_file), small) ||
                    !road.sink.take(kSmallJobBytes - 64, arrival))
                    return 1;
                memory.peer.push_back(static_cast<double>(small.peak_kb));
            }
            if (peer_side) {
                if (!run_program(self_exe, cat_command(road, job_file), process) || !road.sink.take(size - 64, arrival)) return 1;
                rates.peer.push_back(arrival.rate_mb_s());
                if (waits_ms == 0) {
                    double poll_ms = 0;
                    if (!device_poll(road, poll_ms)) return 1;
                    waits_ms = kClosedPortRecordWaitMs + (road.our_device ? kFinishedRecordsWaitMs : 0) + poll_ms;
                }
                whole.peer.push_back(process.wall_ms + waits_ms);
            }
        }
        std::printf("%s peer: %s\n", rate_name.c_str(), joined(cat_command(road, job_file)).c_str());
        report(rate_name, "MB/s", rates, ">=0.9", command_of(rate_name, "peer"));
        report(fixed_name, "ms", fixed, "<=1.0", "-");
        report(memory_name, "KiB", memory, "<=1.1", "-");
        report(whole_name, "ms", whole, "<=1.5", command_of(rate_name, "peer"));
    }
    // Ten jobs of one queue through one open port against cat of the same bytes to one
    // connection and one set of the waits a port's close makes.
    const std::string small_job = make_job(kSmallJobBytes);
    std::string ten_files;
    for (int k = 0; k < kQueuedJobs; ++k) ten_files += " " + bench_shell_quote(small_file);
    for (Road& road : roads) {
        const std::string name = std::string("job.host.queue.") + road.kind;
        if (!wanted(options, name)) continue;
        const std::vector<std::string> cat_ten = {
            "/bin/bash", "-c",
            "cat" + ten_files + " > /dev/tcp/" + road.address + "/" + std::to_string(road.sink.port())};
        Samples whole;
        for (int k = 0; k < repetitions; ++k) {
            Process process;
            if (ours_side) {
                if (!spool_jobs(road, small_job, kQueuedJobs) ||
                    !run_program(self_exe, queue_host_command(state, road), process) ||
                    !road.sink.take_all(kQueuedJobs, kSmallJobBytes - 64)) {
                    std::fprintf(stderr, "%s: %s failed\n", name.c_str(), joined(queue_host_command(state, road)).c_str());
                    return 1;
                }
                whole.ours.push_back(process.wall_ms);
            }
            if (peer_side) {
                double poll_ms = 0;
                if (!run_program(self_exe, cat_ten, process) || !road.sink.take_all(1, kQueuedJobs * kSmallJobBytes - 64) ||
                    !device_poll(road, poll_ms))
                    return 1;
                const double named_waits_ms = kClosedPortRecordWaitMs + (road.our_device ? kFinishedRecordsWaitMs : 0);
                whole.peer.push_back(process.wall_ms + named_waits_ms + poll_ms);
            }
        }
        std::printf("%s peer: %s, and the waits of one port's close\n", name.c_str(), joined(cat_ten).c_str());
        report(name, "ms", whole, "<=1.5", command_of(name, "peer"));
    }
    for (const BenchPair& pair : pairs) bench_print_pair(pair);
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
    return 0;
}
