// The xboard front end's answers to input while a search runs.
#include "frontend/listen.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "frontend/commandloop.h"
#include "frontend/input.h"
#include "frontend/ponder.h"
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

// What a line heard during the engine's own or a ponder search asks for.
enum class HeardLine {
    Blank,        // nothing
    AtOnce,       // answered or applied at once, the search going on
    MoveNow,      // "?": the best move found so far is played at once
    EndsSearch,   // the search ends without a move, the line then handled as ever
    Waits,        // handled once the move is played
};

// The commands answered or applied while the engine's own search goes on.
static const char* const OwnSearchAtOnce[] = {"ping", "post", "nopost", "easy", "hard", "time", "otim", nullptr};
// The commands answered or applied while a ponder search goes on; any other line ends it.
static const char* const PonderAtOnce[] = {"ping", "post", "nopost", "time", "otim", nullptr};
// The commands that end the engine's own search without a move.
static const char* const SearchEnders[] = {"result",   "new",  "force",  "quit",    "edit",
                                           "setboard", "undo", "remove", "analyze", nullptr};

// True when word is one of the names (a list ended by a null).
static bool WordIn(const char* word, const char* const* names) {
    for (; *names != nullptr; names++) {
        if (strcmp(word, *names) == 0) return true;
    }
    return false;
}

// What the line asks of the search that runs (the engine's own search, or a ponder search).
static HeardLine ClassifyHeardLine(const char* line, bool pondering) {
    char word[InputPieceLength + 1];
    if (!ReadLineWord(line, word, sizeof word)) return HeardLine::Blank;
    if (WordIn(word, pondering ? PonderAtOnce : OwnSearchAtOnce)) return HeardLine::AtOnce;
    if (pondering) return HeardLine::EndsSearch;
    if (strcmp(word, "?") == 0) return HeardLine::MoveNow;
    if (WordIn(word, SearchEnders)) return HeardLine::EndsSearch;
    return HeardLine::Waits;
}

// The state of the search the command loop listens for (reset by StartListening).
static bool listening = false;         // the command loop's own or ponder search runs
static bool ponderListening = false;   // the search is a ponder search that has had no hit yet
static bool stopHeld = false;          // a line has stopped the search: it stays stopped
static bool abandoned = false;         // a line has ended the engine's own search without a move

void StartListening(bool pondering) {
    listening = true;
    ponderListening = pondering;
    stopHeld = false;
    abandoned = false;
}

void StopListening() { listening = false; }

bool ListeningStopped() { return stopHeld; }

bool SearchAbandoned() { return abandoned; }

// Looks behind a waiting line for the lines that cannot wait: one that ends the search, or "?".
static void LookPastWaitingLines() {
    char line[InputPieceLength + 1];
    for (int i = 1; PeekWaitingLine(i, line, sizeof line); i++) {
        const HeardLine heard = ClassifyHeardLine(line, false);
        if (heard == HeardLine::EndsSearch) abandoned = true;
        if (heard == HeardLine::EndsSearch || heard == HeardLine::MoveNow) {
            stopHeld = true;
            return;
        }
    }
}

// Takes and handles the waiting lines that leave the search running; stops it for the others.
static void ListenToWaitingLines() {
    char line[InputPieceLength + 1];
    while (!stopHeld && InputPending()) {
        if (!PeekInputLine(line, sizeof line)) {
            // End of input: a ponder search ends; the engine's own search plays its move first.
            if (ponderListening) stopHeld = true;
            return;
        }
        if (ponderListening && PonderLineIsHit(line)) {
            ReadInputLine(line, sizeof line);
            ponderListening = false;
            TakePonderHit();
            if (DeadlineReached()) stopHeld = true;
            continue;
        }
        const HeardLine heard = ClassifyHeardLine(line, ponderListening);
        if (heard == HeardLine::Waits) {
            LookPastWaitingLines();
            return;
        }
        if (heard == HeardLine::EndsSearch) {
            abandoned = !ponderListening;
            stopHeld = true;
            return;
        }
        ReadInputLine(line, sizeof line);
        if (heard == HeardLine::Blank) continue;
        if (heard == HeardLine::MoveNow) {
            // Spent on this search: unlike a "?" between searches, it leaves no request for the next one.
            if (!game.xboardMode) fputs("\n> ", stdout);
            game.abortSearch = 1;
            stopHeld = true;
            return;
        }
        HandleLineDuringSearch(line);
    }
}

// While analysing: answers "." on the spot and stops the search for any other line.
static InputVerdict AnalysisInputCheck() {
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

InputVerdict XboardSearchInputCheck() {
    if (game.analyzeMode) return AnalysisInputCheck();
    if (!listening) return InputVerdict::Continue;
    ListenToWaitingLines();
    return stopHeld ? InputVerdict::Stop : InputVerdict::Continue;
}
