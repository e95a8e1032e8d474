// The xboard front end's answers to input while a search runs.
#include "frontend/listen.h"

#include <cctype>
#include <cstdio>

#include "frontend/input.h"
#include "gamecontrol.h"
#include "search/alphabeta.h"
#include "search/timecontrol.h"

InputVerdict (*searchInputCheck)() = XboardSearchInputCheck;

// The line without its leading blanks.
static const char* LineStart(const char* line) {
    while (*line && isspace(static_cast<unsigned char>(*line))) line++;
    return line;
}

// True when the line holds nothing but blanks.
static bool IsBlank(const char* line) { return *LineStart(line) == 0; }

// True when the line is the status request: "." as its first word.
static bool IsStatusRequest(const char* line) {
    const char* p = LineStart(line);
    return p[0] == '.' && (p[1] == 0 || isspace(static_cast<unsigned char>(p[1])));
}

// Copies the display text of a move without its blanks.
static void TrimmedMoveText(const char* text, char out[8]) {
    int n = 0;
    for (int i = 0; i < 7 && text[i] != 0; i++) {
        if (text[i] != ' ') out[n++] = text[i];
    }
    out[n] = 0;
}

void PrintAnalysisStatus() {
    const SearchProgress& p = searchProgress;
    const long centiseconds = p.running ? ElapsedCentiseconds() : p.finalCentiseconds;
    const int movesLeft = p.moveCount - p.moveIndex - 1 > 0 ? p.moveCount - p.moveIndex - 1 : 0;
    char move[8];
    TrimmedMoveText(p.moveText, move);
    printf("stat01: %ld %lu %d %d %d%s%s\n", centiseconds, static_cast<unsigned long>(nodes), p.depth, movesLeft,
           p.moveCount, move[0] != 0 ? " " : "", move);
}

InputVerdict XboardSearchInputCheck() {
    if (!game.analyzeMode) return InputVerdict::Continue;
    char line[InputPieceLength + 1];
    while (InputPending()) {
        // End of input, or a line the command loop handles: the search ends so that it can.
        if (!PeekInputLine(line, sizeof line)) return InputVerdict::Stop;
        if (!IsStatusRequest(line) && !IsBlank(line)) return InputVerdict::Stop;
        ReadInputLine(line, sizeof line);
        if (IsBlank(line)) continue;
        if (!game.xboardMode) fputs("\n> ", stdout);
        PrintAnalysisStatus();
    }
    return InputVerdict::Continue;
}
