// velmora-bench [depth] [--hash-bits N]: searches a fixed set of positions to a fixed depth and prints nodes,
// time and speed. --hash-bits N sets the table to 2^N entries in place of the engine's default size.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/moveformat.h"
#include "eval/hashkeys.h"
#include "frontend/gamesetup.h"
#include "gamecontrol.h"
#include "search/alphabeta.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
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

static constexpr int DefaultBenchDepth = 7;
static constexpr uint32_t BenchSeed = 20240601u;   // fixed keys: the node counts are reproducible
static constexpr int32_t UnlimitedBudgetMs = 33554432;
static constexpr int MinHashBits = 8;    // the table's two levels need 2^7 entries each
static constexpr int MaxHashBits = 26;   // 2^26 entries of 20 bytes: 1.25 GiB
static const char* const Usage = "usage: velmora-bench [depth 1..80] [--hash-bits 8..26]\n";

static int savedStdout = -1;

// Reads a whole decimal number within lo..hi into *value; false for anything else.
static bool ParseBenchNumber(const char* text, int lo, int hi, int* value) {
    char* end = nullptr;
    const long n = strtol(text, &end, 10);
    if (end == text || *end != '\0' || n < lo || n > hi) return false;
    *value = static_cast<int>(n);
    return true;
}

// Reads the command line into *depth and *hashBits (0: the engine's default size); false on bad arguments.
static bool ParseBenchArguments(int argc, char** argv, int* depth, int* hashBits) {
    bool depthSeen = false;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--hash-bits") == 0) {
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

// Sends standard output to /dev/null (the engine's set-up and search messages).
static void SilenceOutput() {
    fflush(stdout);
    savedStdout = dup(1);
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        dup2(devNull, 1);
        close(devNull);
    }
}

// Restores standard output after SilenceOutput.
static void RestoreOutput() {
    fflush(stdout);
    if (savedStdout >= 0) {
        dup2(savedStdout, 1);
        close(savedStdout);
        savedStdout = -1;
    }
}

int main(int argc, char** argv) {
    int depth = DefaultBenchDepth;
    int hashBits = 0;
    if (!ParseBenchArguments(argc, argv, &depth, &hashBits)) {
        fputs(Usage, stderr);
        return 1;
    }
    if (hashBits != 0) {
        printf("table: 2^%d entries of %d bytes\n", hashBits, static_cast<int>(sizeof(TtEntry)));
        fflush(stdout);
    }
    hashSeedFixed = 1;
    hashSeedValue = BenchSeed;

    unsigned long long totalNodes = 0;
    long long totalMs = 0;
    for (const BenchPosition& bp : benchPositions) {
        char error[128] = "";
        SilenceOutput();
        game.hashSizeBits = hashBits;
        InitAll();
        const bool ok = SetupFromFen(pos, bp.fen, error, sizeof error);
        RestoreOutput();
        if (!ok) {
            printf("%-10s bad position: %s\n", bp.name, error);
            continue;
        }
        game.postThinking = 0;
        game.forceMode = 0;
        game.analyzeMode = 0;
        game.moveNowRequested = 0;
        game.moveTimeBudget = UnlimitedBudgetMs;
        settings.showHashStats = 0;

        Move best = Move{0, 0, 0, 0, 0};
        int16_t score = 0;
        SilenceOutput();
        const int64_t start = ReadClockMs();
        Think(pos, depth, &best, &score);
        const int64_t elapsed = ReadClockMs() - start;
        RestoreOutput();

        char text[8] = "none";
        if (best.from != 0) FormatMove(pos, best, text);
        const unsigned long long n = SearchNodes(mainWorker);
        const unsigned long long nps = elapsed > 0 ? n * 1000ull / static_cast<unsigned long long>(elapsed) : 0;
        printf("%-10s depth %2d  move %s  score %6d  nodes %10llu  time %6lld ms  %9llu nps\n", bp.name, depth, text,
               score, n, static_cast<long long>(elapsed), nps);
        totalNodes += n;
        totalMs += elapsed;
    }
    const unsigned long long totalNps = totalMs > 0 ? totalNodes * 1000ull / static_cast<unsigned long long>(totalMs)
                                                    : 0;
    printf("bench: %llu nodes %lld ms %llu nps\n", totalNodes, totalMs, totalNps);
    return 0;
}
