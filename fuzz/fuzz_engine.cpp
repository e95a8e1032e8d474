// Fuzz harness: every input is one engine session, a configuration file and the protocol lines of
// standard input, run through the real entry point and command loop in this process.
//
// Input layout: the bytes before the first NUL byte become velmora.ini in the working directory; the
// bytes after it are the engine's input. An input without a NUL byte has no configuration file and is
// all input.
//
// Set VELMORA_FUZZ_STDOUT=1 to see the engine's output (when replaying one input); otherwise it goes
// to /dev/null.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/hashkeys.h"
#include "board/movegen.h"
#include "board/position.h"
#include "frontend/gamesetup.h"
#include "frontend/input.h"
#include "frontend/reset.h"
#include "frontend/startup.h"
#include "gamecontrol.h"
#include "positionrecord.h"
#include "search/alphabeta.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

// Every search of the harness ends within a few milliseconds, a few plies and a bounded number of
// nodes, so that an input of a thousand lines still runs in about a second. The node cap matters for
// odd piece values: with a pawn worth more than a rook the capture search, which never looks at the
// clock, can take millions of nodes at depth 1.
static const int32_t HarnessSearchMs = 2;
static const int32_t HarnessSearchDepth = 4;
static const uint32_t HarnessSearchNodes = 10000;
// UCI's Hash option can ask for tens of gigabytes; the harness's tables stay at 2^20 entries (20 MB) at most.
static const int HarnessTableBits = 20;

// The private working directory of the sessions, and the directory the fuzzer was started in.
static char sessionDirectory[4096];
static char startDirectory[4096];

// Creates the private working directory and sends standard output to /dev/null.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* base = getenv("TMPDIR");
    if (base == nullptr || *base == 0) base = "/tmp";
    snprintf(sessionDirectory, sizeof sessionDirectory, "%s/velmora-fuzz-XXXXXX", base);
    if (mkdtemp(sessionDirectory) == nullptr || getcwd(startDirectory, sizeof startDirectory) == nullptr) {
        perror("velmora-fuzz: working directory");
        exit(1);
    }
    const char* show = getenv("VELMORA_FUZZ_STDOUT");
    if (show == nullptr || strcmp(show, "1") != 0) {
        int sink = open("/dev/null", O_WRONLY);
        if (sink < 0 || dup2(sink, 1) < 0) {
            perror("velmora-fuzz: /dev/null");
            exit(1);
        }
        close(sink);
    }
    return 0;
}

// Enters the given directory or ends the fuzzer.
static void EnterDirectory(const char* directory) {
    if (chdir(directory) != 0) {
        perror("velmora-fuzz: chdir");
        exit(1);
    }
}

// Writes the configuration part to velmora.ini.
static void WriteConfigFile(const uint8_t* data, size_t size) {
    FILE* file = fopen("velmora.ini", "wb");
    if (file == nullptr) {
        perror("velmora-fuzz: velmora.ini");
        exit(1);
    }
    if (size > 0) fwrite(data, 1, size, file);
    fclose(file);
}

// True when the board, the piece lists, the piece indices and the king squares agree and the key equals
// its recomputation; else describes the first disagreement. (The material sums are left out: the engine
// rebuilds its piece values during a game and keeps the sums of the values in force at each move.)
static bool PositionConsistent(char* problem, size_t size) {
    int listed = 0;
    for (int c = 0; c < 2; c++) {
        if (pos.pieceCount[c] > 16) {
            snprintf(problem, size, "colour %d lists %d pieces", c, pos.pieceCount[c]);
            return false;
        }
        for (int i = 0; i < pos.pieceCount[c]; i++) {
            const PieceEntry& e = pos.pieceList[c][i];
            if (e.square >= SquareCount || pos.board[e.square] != e.piece || (e.piece & 1) != c ||
                pos.pieceIndex[e.square] != i || ((e.piece & King) && pos.kingSquare[c] != e.square)) {
                snprintf(problem, size, "list entry %d of colour %d (square %d, piece %d) disagrees", i, c, e.square,
                         e.piece);
                return false;
            }
        }
        listed += pos.pieceCount[c];
    }
    int onBoard = 0;
    for (int s = SqA1; s <= SqH8; s++) {
        if (pos.board[s] != 0 && pos.board[s] != OffBoard) onBoard++;
    }
    if (onBoard != listed) {
        snprintf(problem, size, "%d pieces on the board, %d in the lists", onBoard, listed);
        return false;
    }
    const HashKey key = ComputeKeyFromScratch(pos);
    const HashKey kept = pos.hashKeyHistory[pos.ply];
    if (key.low != kept.low || key.high != kept.high) {
        snprintf(problem, size, "key %08x%08x, recomputed %08x%08x", kept.high, kept.low, key.high, key.low);
        return false;
    }
    return true;
}

// Runs one session: configuration file, fresh engine state, the input as a memory stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // 1. Split at the first NUL byte. The session runs in its own directory; the fuzzer's relative paths
    //    (corpus, artifacts) need the start directory back afterwards.
    EnterDirectory(sessionDirectory);
    const uint8_t* split = static_cast<const uint8_t*>(memchr(data, 0, size));
    const uint8_t* input = data;
    size_t inputSize = size;
    if (split != nullptr) {
        WriteConfigFile(data, static_cast<size_t>(split - data));
        input = split + 1;
        inputSize = size - static_cast<size_t>(split - data) - 1;
    } else {
        unlink("velmora.ini");
    }

    // 2. The engine as a fresh process would find it, with reproducible keys and short searches.
    ResetEngineState();
    hashSeedFixed = 1;
    hashSeedValue = 20100422u;
    searchTimeCapMs = HarnessSearchMs;
    searchDepthCap = HarnessSearchDepth;
    searchNodeCap = HarnessSearchNodes;
    ttSizeBitsCap = HarnessTableBits;

    // 3. The input as the engine's input stream (a copy: the stream wants writable memory).
    std::vector<char> text(input, input + inputSize);
    text.push_back(0);
    FILE* stream = fmemopen(text.data(), inputSize, "r");
    if (stream == nullptr) {
        perror("velmora-fuzz: fmemopen");
        exit(1);
    }
    inputStream = stream;

    // 4. The real entry point: banner, command loop ("quit" returns from it), exit counters. The
    //    smallest table keeps set-up and the statistics' table scans cheap; use_hashsize can still
    //    choose any size.
    char name[] = "velmora";
    char smallTable[] = "-hash-3";
    char* argv[] = {name, smallTable, nullptr};
    EngineMain(2, argv);

    inputStream = stdin;
    fclose(stream);
    EnterDirectory(startDirectory);

    // 5. Silent corruption counts as a crash: board, lists and key must agree after every session (a
    //    refused position is never searched nor played in, so it is left out).
    //    Every move list and variation record is released by the time the loop returns.
    if (gameLists.allocated + mainWorker.lists.allocated != 0 || mainWorker.paths.allocated != 0) {
        fprintf(stderr, "velmora-fuzz: %u move lists and %u path records still allocated\n",
                static_cast<unsigned>(gameLists.allocated + mainWorker.lists.allocated),
                static_cast<unsigned>(mainWorker.paths.allocated));
        abort();
    }
    char problem[256];
    if (game.gameInitialised && !game.positionInvalid && !PositionConsistent(problem, sizeof problem)) {
        fprintf(stderr, "velmora-fuzz: inconsistent position after the session: %s\n", problem);
        abort();
    }
    return 0;
}
