// velmora-bench [depth] [--hash-bits N] [--threads N]: searches a fixed set of positions to a fixed depth and
// prints nodes, time and speed. --hash-bits N sets the table to 2^N entries in place of the engine's default
// size; --threads N searches with N threads (the nodes then summed over them).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/bench.h"
#include "search/threads.h"
#include "search/ttable.h"

static constexpr int MinHashBits = 8;    // the table's two levels need 2^7 entries each
static constexpr int MaxHashBits = 26;   // 2^26 entries of 20 bytes: 1.25 GiB
static const char* const Usage = "usage: velmora-bench [depth 1..80] [--hash-bits 8..26] [--threads 1..256]\n";

// Reads a whole decimal number within lo..hi into *value; false for anything else.
static bool ParseBenchNumber(const char* text, int lo, int hi, int* value) {
    char* end = nullptr;
    const long n = strtol(text, &end, 10);
    if (end == text || *end != '\0' || n < lo || n > hi) return false;
    *value = static_cast<int>(n);
    return true;
}

// Reads the command line into *depth, *hashBits (0: the engine's default size) and *threads; false on bad
// arguments.
static bool ParseBenchArguments(int argc, char** argv, int* depth, int* hashBits, int* threads) {
    bool depthSeen = false;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--threads") == 0) {
            if (i + 1 >= argc || !ParseBenchNumber(argv[++i], MinSearchThreads, MaxSearchThreads, threads))
                return false;
        } else if (strcmp(argv[i], "--hash-bits") == 0) {
            if (*hashBits != 0 || i + 1 >= argc || !ParseBenchNumber(argv[++i], MinHashBits, MaxHashBits, hashBits))
                return false;
        } else if (depthSeen || !ParseBenchNumber(argv[i], 1, 80, depth)) {
            return false;
        } else {
            depthSeen = true;
        }
    }
    return true;
}

int main(int argc, char** argv) {
    int depth = DefaultBenchDepth;
    int hashBits = 0;
    int threads = MinSearchThreads;
    if (!ParseBenchArguments(argc, argv, &depth, &hashBits, &threads)) {
        fputs(Usage, stderr);
        return 1;
    }
    if (hashBits != 0) {
        printf("table: 2^%d entries of %d bytes\n", hashBits, static_cast<int>(sizeof(TtEntry)));
        fflush(stdout);
    }
    if (threads != MinSearchThreads) {
        printf("threads: %d\n", threads);
        fflush(stdout);
        RequestSearchThreads(threads);
        if (SearchThreadCount() != threads) return 1;
    }
    const BenchTotals totals = RunBench(depth, hashBits);
    printf("bench: %llu nodes %lld ms %llu nps\n", static_cast<unsigned long long>(totals.nodes),
           static_cast<long long>(totals.milliseconds), static_cast<unsigned long long>(BenchNodesPerSecond(totals)));
    return 0;
}
