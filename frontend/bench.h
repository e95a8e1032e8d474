// The bench: a fixed set of positions searched to a fixed depth with fixed keys, for reproducible node counts.
#pragma once

#include <cstdint>

// Depth of a bench run when none is asked for; its node total is the engine's signature.
constexpr int DefaultBenchDepth = 7;

// What a bench run searched: the nodes and the milliseconds of every position together.
struct BenchTotals {
    uint64_t nodes;
    int64_t milliseconds;
};

// Searches every bench position to depth with a table of 2^hashBits entries (0: the engine's default size),
// printing one line per position; the set-up and search output stays off standard output.
BenchTotals RunBench(int depth, int hashBits);
// Nodes per second of a run (0 when it took no measurable time).
uint64_t BenchNodesPerSecond(const BenchTotals& totals);
