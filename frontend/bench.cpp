// The bench positions and the run over them that velmora-bench and "velmora bench" print.
#include "frontend/bench.h"

#include <cstdio>

#include "board/fen.h"
#include "board/hashkeys.h"
#include "board/moveformat.h"
#include "coreoutput.h"
#include "frontend/gamesetup.h"
#include "gamecontrol.h"
#include "search/alphabeta.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "search/worker.h"
#include "settings.h"

struct BenchPosition {
    const char* name;
    const char* fen;
};

static const BenchPosition benchPositions[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"italian", "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"},
    {"dragon", "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9"},
    {"tactics", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
    {"rook-end", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
    {"rook-pawns", "8/5pk1/6p1/8/3R4/6P1/5PK1/r7 w - - 0 1"},
    {"pawn-end", "8/8/4k3/8/3PK3/8/8/8 w - - 0 1"},
};

static constexpr uint32_t BenchSeed = 20240601u;   // fixed keys: the node counts are reproducible

// Drops the core's text (the engine's set-up and search messages).
static void DropText(const char*) {}
static void DropFlush() {}

// Puts the dropping interface in place of the core's output.
static void SilenceOutput() { coreOutput = CoreOutput{DropText, DropFlush}; }

// Puts standard output back after SilenceOutput.
static void RestoreOutput() { coreOutput = standardOutput; }

// Sets up the position as a new game with the bench's keys and table; false, with its line, when refused.
static bool SetupBenchPosition(const BenchPosition& bp, int hashBits) {
    char error[128] = "";
    SilenceOutput();
    game.hashSizeBits = hashBits;
    InitAll();
    const bool ok = SetupFromFen(pos, bp.fen, error, sizeof error);
    RestoreOutput();
    if (!ok) {
        printf("%-10s bad position: %s\n", bp.name, error);
        return false;
    }
    game.postThinking = 0;
    game.forceMode = 0;
    game.analyzeMode = 0;
    game.moveNowRequested = 0;
    game.moveTimeBudget = UnlimitedBudgetMs;
    settings.showHashStats = 0;
    return true;
}

BenchTotals RunBench(int depth, int hashBits) {
    hashSeedFixed = 1;
    hashSeedValue = BenchSeed;
    BenchTotals totals = {0, 0};
    for (const BenchPosition& bp : benchPositions) {
        if (!SetupBenchPosition(bp, hashBits)) continue;
        Move best = Move{0, 0, 0, 0, 0};
        int16_t score = 0;
        SilenceOutput();
        const int64_t start = ReadClockMs();
        Think(pos, depth, &best, &score);
        const int64_t elapsed = ReadClockMs() - start;
        RestoreOutput();

        char text[8] = "none";
        if (best.from != 0) FormatMove(pos, best, text);
        const BenchTotals one = {SearchNodes(mainWorker), elapsed};
        printf("%-10s depth %2d  move %s  score %6d  nodes %10llu  time %6lld ms  %9llu nps\n", bp.name, depth, text,
               score, static_cast<unsigned long long>(one.nodes), static_cast<long long>(elapsed),
               static_cast<unsigned long long>(BenchNodesPerSecond(one)));
        totals.nodes += one.nodes;
        totals.milliseconds += elapsed;
    }
    return totals;
}

uint64_t BenchNodesPerSecond(const BenchTotals& totals) {
    if (totals.milliseconds <= 0) return 0;
    return totals.nodes * 1000u / static_cast<uint64_t>(totals.milliseconds);
}
