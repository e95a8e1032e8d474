// Program entry: unbuffered streams, a harmless SIGINT, the size and seed options, the usage and version
// answers, the bench, the banner.
#include "frontend/startup.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/hashkeys.h"
#include "board/movegen.h"
#include "decimal.h"
#include "frontend/bench.h"
#include "frontend/commandloop.h"
#include "frontend/config.h"
#include "frontend/gamesetup.h"
#include "search/threads.h"
#include "search/variation.h"
#include "search/worker.h"
#include "version.h"

// The prefix of the table-size options: "-hash-M" for a size of M megabytes that HashBitsOfMegabytes supports.
static const char HashOptionPrefix[] = "-hash-";

// The size choice of a table-size option, as "-hash-" and the megabytes in digits without a leading zero; 0
// for any other argument.
static int HashOptionBits(const char* argument) {
    const size_t prefixLength = sizeof HashOptionPrefix - 1;
    if (strncmp(argument, HashOptionPrefix, prefixLength) != 0) return 0;
    const char* digits = argument + prefixLength;
    if (*digits < '1' || *digits > '9') return 0;
    int64_t megabytes = 0;
    const char* end = ReadDecimal(digits, {0, INT32_MAX}, &megabytes);
    return *end == '\0' ? HashBitsOfMegabytes(static_cast<int32_t>(megabytes)) : 0;
}

// Reads text as an unsigned 32-bit decimal number; false unless the whole text is such a number.
static bool ParseSeed(const char* text, uint32_t* value) {
    if (text == nullptr || *text < '0' || *text > '9') return false;
    int64_t v = 0;
    bool inRange = false;
    const char* end = ReadDecimal(text, {0, UINT32_MAX}, &v, &inRange);
    if (*end != '\0' || !inRange) return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

// What the command line asks for besides playing.
enum StartRequest { StartPlay, StartHelp, StartVersion, StartBench };

// Scans the arguments for the size options, the seed option and the first --help, -h, --version or bench.
static StartRequest ReadOptions(int argc, char** argv) {
    int i = 1;
    while (i < argc) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) return StartHelp;
        if (strcmp(argv[i], "--version") == 0) return StartVersion;
        if (strcmp(argv[i], "bench") == 0) return StartBench;
        const int hashBits = HashOptionBits(argv[i]);
        uint32_t seed = 0;
        if (hashBits != 0) {
            game.hashSizeChosen = 1;
            game.hashSizeOnCommandLine = 1;
            game.hashSizeBits = hashBits;
            // Quirk: the argument after a size option is skipped unexamined, whatever it is.
            i += 2;
        } else if (strcmp(argv[i], "-seed") == 0 && i + 1 < argc && ParseSeed(argv[i + 1], &seed)) {
            // A fixed seed makes the hash keys, and so whole runs, reproducible.
            hashSeedFixed = 1;
            hashSeedValue = seed;
            i += 2;
        } else {
            i += 1;
        }
    }
    return StartPlay;
}

// Prints the command-line usage for a person at a console.
static void PrintUsage() {
    fputs(
        "Usage: velmora [-hash-N] [-seed N]\n"
        "       velmora bench\n"
        "A chess engine for interfaces that speak the xboard/WinBoard protocol (version 2) or UCI over\n"
        "standard input and output; a chess GUI starts it, or type commands at its prompt.\n"
        "It speaks UCI when the first command is \"uci\", the xboard protocol otherwise.\n"
        "\n"
        "  -hash-N     transposition table size, N one of 3, 6, 12, 22, 32, 82, 164 (default 32)\n"
        "  -seed N     draw the hash keys from seed N (0 to 4294967295) instead of the clock\n"
        "  -h, --help  show this text and exit\n"
        "  --version   show the name and version and exit\n"
        "  bench       run velmora-bench's default bench (its positions, depth, table size and keys), print a\n"
        "              line for each position, then 'N nodes' and 'N nps', and exit\n"
        "\n"
        "Settings are read from velmora.ini in the working directory at every new game.\n"
        "More in README.md: commands, clocks, the configuration keys.\n",
        stdout);
}

// Runs the bench at its default depth and prints its totals as the last two lines; returns the exit status.
static int BenchCommand() {
    const BenchTotals totals = RunBench(DefaultBenchDepth, 0);
    printf("%llu nodes\n", static_cast<unsigned long long>(totals.nodes));
    printf("%llu nps\n", static_cast<unsigned long long>(BenchNodesPerSecond(totals)));
    return 0;
}

// Installs itself again for the signal it received and does nothing else.
void IgnoreInterrupt(int signalNumber) { signal(signalNumber, IgnoreInterrupt); }

// Prints the banner lines.
void PrintBanner() {
    printf("\nVelMora chess engine v%s\n", engineVersion);
    fputs("------------------------------\n", stdout);
    fputs("Chess engine begun on 24 january 1995\n", stdout);
    fputs("Winboard protocol support added [22-04-10]\n", stdout);
}

// Prints the two allocation counter lines.
void PrintAllocationCounts() {
    printf("Allocated move lists: %u\n", static_cast<unsigned>(gameLists.allocated + mainWorker.lists.allocated));
    printf("Allocated path moves: %u\n", static_cast<unsigned>(mainWorker.paths.allocated));
}

// Runs the engine with the given arguments; returns the exit status (0).
int EngineMain(int argc, char** argv) {
    // 1. The engine plays Black until told otherwise.
    game.engineSide = 0;
    game.quitRequested = 0;
    // 2. No buffering on either stream: replies reach the interface at once, input is taken byte by byte.
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stdin, nullptr, _IONBF, 0);
    // 3. An interrupt never stops the engine.
    signal(SIGINT, IgnoreInterrupt);
    // 4. The command-line options; --help, --version and bench answer and end before the engine starts.
    const StartRequest request = ReadOptions(argc, argv);
    if (request == StartHelp) PrintUsage();
    if (request == StartVersion) printf("VelMora %s\n", engineVersion);
    if (request == StartBench) return BenchCommand();
    if (request != StartPlay) return 0;
    // 5. Banner and notice, then the first prompt.
    PrintBanner();
    fputs("\n--------\n", stdout);
    fputs("\nThis version of VelMora is Winboard only!.\n", stdout);
    fputs("\nIt must be loaded into a Winboard compatible\n", stdout);
    fputs("\nchess gui interface.\n\n", stdout);
    fputs("Type 'quit' to terminate\n\n", stdout);
    fputs("\n> ", stdout);
    // 6. The command loop; "quit" ends without the counters.
    CommandLoop();
    ShutDownHelpers();
    if (game.quitRequested || game.uciMode) return 0;
    // 7. End of input, a resignation or a draw claim: the counters, then status 0 (a UCI session prints no
    //    counters: every line it prints is a UCI line).
    PrintAllocationCounts();
    return 0;
}
