// The pair lines that every benchmark program prints for scripts/run-bench (format: bench/README.md).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One comparison of ours with a peer or a limit.
struct BenchPair {
    std::string name;          // "snmp.ber.encode"
    std::string unit;          // "ns", "ms", "packets", "bytes", "MB/s"
    double ours = 0;
    double peer = 0;
    std::string goal;          // "<=1.0" or ">=0.9": the bound on ours / peer
    std::string ours_command;  // reproduces ours, run from the top of the tree
    std::string peer_command;  // reproduces the peer; "-" for a limit
};

// Prints the pair's line on standard output.
void bench_print_pair(const BenchPair& pair);

// The median of the samples (0 for none).
double bench_median(std::vector<double> samples);

// Repetitions of each side: BENCH_REPETITIONS, else `fallback`.
int bench_repetitions(int fallback = 15);

// Pins this process to the first processor it may run on; false when it cannot be set.
bool bench_pin_to_one_core();

// A steady clock in seconds.
double bench_now_seconds();

// A command word quoted for the shell when it needs it.
std::string bench_shell_quote(const std::string& word);

// A pair of two Google Benchmark functions of this program, compared by their median real time.
struct BenchGooglePair {
    const char* name;  // the pair's name
    const char* ours;  // the benchmark of our side, "BM_OurEncode"
    const char* peer;  // the peer's benchmark
    const char* goal;  // "<=1.0"
};

// main() of a Google Benchmark program: runs every registered benchmark with interleaved
// repetitions (extra arguments are passed on), then prints one pair line per entry whose two
// sides both ran. Returns main's exit code.
int bench_google_main(int argc, char** argv, const BenchGooglePair* pairs, std::size_t count);
