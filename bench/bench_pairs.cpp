// Pair lines, medians, and the main() of Google Benchmark programs that report pairs.
#include "bench/bench_pairs.h"

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

// Turns measurements into tab-separated pair lines and holds the helpers for taking them. For
// Google Benchmark programs the shared main builds the flags, runs the benchmarks through a
// reporter that keeps times in nanoseconds by benchmark name, then looks up both names of each
// pair and prints a line when both have a median. Other programs can take their own samples and
// call the median and print functions themselves.
void bench_print_pair(const BenchPair& pair)
{
    std::printf("PAIR\t%s\t%s\t%.6g\t%.6g\t%s\t%s\t%s\n", pair.name.c_str(), pair.unit.c_str(), pair.ours, pair.peer,
                pair.goal.c_str(), pair.ours_command.c_str(), pair.peer_command.empty() ? "-" : pair.peer_command.c_str());
    std::fflush(stdout);
}

double bench_median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    // The vector is the function's own copy, so sorting leaves the caller's order alone; 4, 1, 3,
    // 2 gives (2 + 3) / 2 = 2.5.
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

int bench_repetitions(int fallback)
{
    const char* text = std::getenv("BENCH_REPETITIONS");
    const int n = text ? std::atoi(text) : 0;
    // Unset, non-numeric, zero and negative values all end in the fallback.
    return n > 0 ? n : fallback;
}

std::string bench_shell_quote(const std::string& word)
{
    if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./=:,@%+") ==
        std::string::npos)
        return word;
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped one and
    // reopens them: it's becomes 'it'\''s'.
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

namespace {

// Shows the usual console table and keeps the median real time of every benchmark.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            // The adjusted time is in the run's own unit, so 2.5 us is stored as 2500.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[name] = run.GetAdjustedRealTime() * to_ns(run.time_unit);
            else if (run.run_type == Run::RT_Iteration)
                singles_[name].push_back(run.GetAdjustedRealTime() * to_ns(run.time_unit));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median in nanoseconds, or a negative number when the benchmark did not run.
    double median(const std::string& name) const
    {
        const auto it = medians_.find(name);
        if (it != medians_.end())
            return it->second;
        // A single repetition yields no median aggregate, so the plain runs serve instead.
        const auto single = singles_.find(name);
        return single != singles_.end() ? bench_median(single->second) : -1;
    }

private:
    static double to_ns(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond: return 1;
        case benchmark::kMicrosecond: return 1e3;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kSecond: return 1e9;
        }
        return 1;
    }

    std::map<std::string, double> medians_;
    std::map<std::string, std::vector<double>> singles_;
};

}  // namespace

int bench_google_main(int argc, char** argv, const BenchGooglePair* pairs, std::size_t count)
{
    const std::string program = argc > 0 ? argv[0] : "bench";
    const std::string repetitions = "--benchmark_repetitions=" + std::to_string(bench_repetitions());
    // Ours and the peer's repetitions alternate in a random order, so that a burst of other
    // work on the machine falls on both sides alike.
    std::vector<std::string> words = {program, repetitions, "--benchmark_enable_random_interleaving=true",
                                      "--benchmark_min_time=0.05"};
    // Appended after the defaults, so that a flag the caller repeats wins.
    for (int k = 1; k < argc; ++k)
        words.push_back(argv[k]);
    std::vector<char*> args;
    // args points into the strings of words, so words must not change from here on.
    for (std::string& word : words)
        args.push_back(word.data());
    int n = static_cast<int>(args.size());
    // Initialize strips the flags it knows and lowers n; what remains is reported as unrecognised
    // before anything runs.
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    int status = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const double ours = reporter.median(pairs[k].ours);
        const double peer = reporter.median(pairs[k].peer);
        // A benchmark that ended in an error counts as absent too. The remaining pairs are still
        // printed, but the exit code becomes 1.
        if (ours < 0 || peer < 0) {
            std::fprintf(stderr, "%s: pair %s: a side did not run\n", program.c_str(), pairs[k].name);
            status = 1;
            continue;
        }
        BenchPair pair;
        pair.name = pairs[k].name;
        pair.unit = "ns";
        pair.ours = ours;
        pair.peer = peer;
        pair.goal = pairs[k].goal;
        // The parentheses make both anchors apply to both names, and as the shell treats them
        // specially, the argument ends up quoted.
        const std::string both = std::string("^(") + pairs[k].ours + "|" + pairs[k].peer + ")$";
        pair.ours_command = program + " " + bench_shell_quote("--benchmark_filter=" + both);
        pair.peer_command = pair.ours_command;
        bench_print_pair(pair);
    }
    return status;
}

bool bench_pin_to_one_core()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    // Only processors in the current mask are considered: with 2 and 3 allowed, 2 is taken.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            return sched_setaffinity(0, sizeof one, &one) == 0;
        }
    return false;
}

double bench_now_seconds()
{
    // Counted from the clock's own arbitrary start, so only differences between two calls mean
    // anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
