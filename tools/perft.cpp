// velmora-perft: counts the leaves of the legal move tree with the engine's own generator and make/unmake.
//   velmora-perft [--divide] "<FEN>" <depth>
//   velmora-perft --epd FILE [--max-depth N]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "frontend/gamesetup.h"
#include "positionrecord.h"

static int savedStdout = -1;

// Sends standard output to /dev/null until EndSilence (the set-up routines print).
static void BeginSilence() {
    fflush(stdout);
    savedStdout = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        dup2(devNull, STDOUT_FILENO);
        close(devNull);
    }
}

// Restores standard output.
static void EndSilence() {
    fflush(stdout);
    if (savedStdout >= 0) {
        dup2(savedStdout, STDOUT_FILENO);
        close(savedStdout);
        savedStdout = -1;
    }
}

// Sets up fen with the set-up output silenced; prints the reason on failure.
static bool Setup(const char* fen) {
    char error[160];
    BeginSilence();
    const bool ok = SetupFromFen(pos, fen, error, sizeof error);
    EndSilence();
    if (!ok) printf("bad FEN (%s): %s\n", error, fen);
    return ok;
}

// True when every move list has been released; reports a leak.
static bool ListsReleased() {
    if (gameLists.allocated == 0) return true;
    printf("ERROR: %d move lists not released\n", gameLists.allocated);
    gameLists.allocated = 0;
    return false;
}

// Runs every "FEN ;D1 n ;D2 n ..." line of file up to maxDepth; returns the process exit status.
static int RunEpd(const char* path, int maxDepth) {
    FILE* file = fopen(path, "r");
    if (!file) {
        printf("cannot open %s\n", path);
        return 2;
    }
    int passed = 0, failed = 0, lineNumber = 0;
    char line[1024];
    while (fgets(line, sizeof line, file)) {
        lineNumber++;
        line[strcspn(line, "\r\n")] = '\0';
        const char* start = line;
        while (*start == ' ' || *start == '\t') start++;
        if (*start == '\0' || *start == '#') continue;
        char* fields = strchr(line, ';');
        if (fields) *fields++ = '\0';
        if (!Setup(start)) {
            failed++;
            continue;
        }
        // Each ";Dn count" field, run on a fresh set-up.
        while (fields) {
            char* next = strchr(fields, ';');
            if (next) *next++ = '\0';
            int depth = 0;
            uint64_t expected = 0;
            if (sscanf(fields, " D%d %" SCNu64, &depth, &expected) == 2 && depth <= maxDepth) {
                const auto t0 = std::chrono::steady_clock::now();
                const uint64_t actual = Perft(pos, gameLists, depth);
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                const bool ok = actual == expected && ListsReleased() && pos.ply == 0;
                printf("line %d D%d: expected %" PRIu64 ", actual %" PRIu64 " %s (%.2f s)\n", lineNumber, depth,
                       expected, actual, ok ? "ok" : "FAILED", seconds);
                ok ? passed++ : failed++;
            }
            fields = next;
        }
    }
    fclose(file);
    printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}

// Prints how the tool is called.
static int Usage() {
    fputs(
        "usage: velmora-perft [--divide] \"<FEN>\" <depth>\n"
        "       velmora-perft --epd FILE [--max-depth N]\n",
        stderr);
    return 2;
}

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    // 1. Tables and keys, once; the set-up output is not part of the tool's.
    BeginSilence();
    InitAll();
    EndSilence();
    // 2. Options.
    bool divide = false;
    const char* epd = nullptr;
    int maxDepth = 1000;
    const char* positional[2] = {nullptr, nullptr};
    int npositional = 0;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--divide") == 0) {
            divide = true;
        } else if (strcmp(argv[i], "--epd") == 0 && i + 1 < argc) {
            epd = argv[++i];
        } else if (strcmp(argv[i], "--max-depth") == 0 && i + 1 < argc) {
            maxDepth = atoi(argv[++i]);
        } else if (npositional < 2) {
            positional[npositional++] = argv[i];
        } else {
            return Usage();
        }
    }
    if (epd) return RunEpd(epd, maxDepth);
    if (npositional != 2) return Usage();
    // 3. One position and depth.
    const int depth = atoi(positional[1]);
    if (depth < 0 || !Setup(positional[0])) return 2;
    const auto t0 = std::chrono::steady_clock::now();
    const uint64_t leaves = divide ? PerftDivide(pos, gameLists, depth) : Perft(pos, gameLists, depth);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!ListsReleased()) return 1;
    fprintf(stderr, "%.3f s, %.0f leaves/s\n", seconds, seconds > 0 ? leaves / seconds : 0.0);
    printf("%" PRIu64 "\n", leaves);
    return 0;
}
