// The xboard front end's answers to input while a search runs, and pondering: the predicted reply, the
// snapshot that a missed prediction restores, and the hit.
#include "frontend/listen.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/moveformat.h"
#include "eval/evaltables.h"
#include "frontend/gamesetup.h"
#include "frontend/input.h"
#include "frontend/lineword.h"
#include "frontend/moveinput.h"
#include "frontend/result.h"
#include "gamecontrol.h"
#include "search/alphabeta.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "search/worker.h"
#include "settings.h"

InputVerdict (*searchInputCheck)() = XboardSearchInputCheck;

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
    printf("stat01: %ld %lu %d %d %d%s%s\n", centiseconds, static_cast<unsigned long>(SearchNodes(mainWorker)), p.depth,
           movesLeft, p.moveCount, move[0] != 0 ? " " : "", move);
}

// The prediction and the position it answers (its ply and key).
static Move predictedMove = Move{0, 0, 0, 0, 0};
static uint16_t predictedPly = 0;
static HashKey predictedKey = HashKey{0, 0};
// The position before the predicted move, as the opponent's move is matched against it.
static MoveChoices ponderChoices;
static bool hitTaken = false;

// Everything a ponder search and the steps before it change, kept to be put back on a miss.
struct PonderSnapshot {
    Position position;
    RuleState rules;
    int moveNowRequested, stopSignal;
    uint8_t engineSide;
};
static PonderSnapshot snapshot;

void NotePonderPrediction(const Move& reply) {
    predictedMove = reply;
    predictedPly = pos.ply;
    predictedKey = pos.hashKeyHistory[pos.ply];
}

void ClearPonderPrediction() { predictedMove = Move{0, 0, 0, 0, 0}; }

// True when a ponder search is due: pondering on, a game in progress with the opponent to move, and a
// prediction made for this very position.
static bool PonderDue() {
    if (!game.ponderOn || !game.gameInitialised || game.forceMode || game.analyzeMode || game.positionInvalid)
        return false;
    if (game.engineSide == pos.sideToMove || pos.ply + 1 >= MaxGamePlies || predictedMove.from == NoSquare)
        return false;
    const HashKey& key = pos.hashKeyHistory[pos.ply];
    return predictedPly == pos.ply && KeyEquals(predictedKey, key);
}

// True when move is among the choices.
static bool AmongChoices(const MoveChoices& choices, const Move& move) {
    for (int i = 0; i < choices.count; i++) {
        if (MoveEquals(choices.moves[i], move)) return true;
    }
    return false;
}

// Keeps what a ponder search and the steps before it change.
static void TakeSnapshot() {
    snapshot.position = pos;
    SaveRuleState(&snapshot.rules);
    snapshot.moveNowRequested = game.moveNowRequested;
    snapshot.stopSignal = searchStop.load();
    snapshot.engineSide = game.engineSide;
}

// Puts back what TakeSnapshot kept.
static void RestoreSnapshot() {
    pos = snapshot.position;
    RestoreRuleState(snapshot.rules);
    game.moveNowRequested = snapshot.moveNowRequested;
    searchStop.store(snapshot.stopSignal);
    game.engineSide = snapshot.engineSide;
}

// True when the line would play the predicted reply, the position before it being the one pondered on.
static bool PonderLineIsHit(const char* line) {
    char word[256];
    if (!ReadLineWord(line, word, sizeof word) || !LineMayBeMove(line, word)) return false;
    Move chosen;
    return ChooseMove(ponderChoices, word, &chosen) && MoveEquals(chosen, predictedMove);
}

// The predicted move has come: it counts as the opponent's move and the ponder search becomes the engine's
// own search, its deadline counted from the ponder search's start with the budget the clock gives at the hit.
static void TakePonderHit() {
    // What accepting the opponent's move does besides playing it (the move is on the board already).
    game.moveNumber++;
    hitTaken = true;
    game.searchUntilStopped = 0;
    SetSearchDeadlines();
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
static bool listening = false;                            // the command loop's own or ponder search runs
static bool ponderListening = false;                      // the search is a ponder search that has had no hit yet
static bool stopHeld = false;                             // a line has stopped the search: it stays stopped
static bool abandoned = false;                            // a line has ended the engine's own search without a move
static void (*lineHandler)(const char* line) = nullptr;   // acts on the lines applied as the search goes on

void StartListening(bool pondering, void (*handleLine)(const char* line)) {
    listening = true;
    lineHandler = handleLine;
    ponderListening = pondering;
    stopHeld = false;
    abandoned = false;
}

void StopListening() { listening = false; }

// True once a line has stopped the search listened for.
static bool ListeningStopped() { return stopHeld; }

bool SearchAbandoned() { return abandoned; }

// Looks behind a waiting line for what cannot wait: a line that ends the search, "?", or the end of input,
// which stops the search as "?" does.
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
    if (InputEnded()) stopHeld = true;
}

// Takes and handles the waiting lines that leave the search running; stops it for the others.
static void ListenToWaitingLines() {
    char line[InputPieceLength + 1];
    while (!stopHeld && InputPending()) {
        if (!PeekInputLine(line, sizeof line)) {
            // End of input: a ponder search ends; the engine's own search stops as on "?" and plays its move.
            stopHeld = true;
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
            searchStop.store(1);
            stopHeld = true;
            return;
        }
        lineHandler(line);
    }
}

// While analysing: answers "." (and "ping", when the command loop listens) on the spot and stops the search
// for any other line.
static InputVerdict AnalysisInputCheck() {
    char line[InputPieceLength + 1];
    while (InputPending()) {
        // End of input, or a line the command loop handles: the search ends so that it can.
        if (!PeekInputLine(line, sizeof line)) return InputVerdict::Stop;
        const bool ping = listening && IsPingRequest(line);
        if (!ping && !IsStatusRequest(line) && !IsBlankLine(line)) return InputVerdict::Stop;
        ReadInputLine(line, sizeof line);
        if (IsBlankLine(line)) continue;
        if (ping) {
            lineHandler(line);
            continue;
        }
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

PonderOutcome PonderOnOpponentTime(Move* move, int16_t* score, void (*handleLine)(const char* line)) {
    if (!PonderDue()) return PonderOutcome::NotStarted;
    ListMoveChoices(&ponderChoices);
    if (!AmongChoices(ponderChoices, predictedMove)) {
        ClearPonderPrediction();
        return PonderOutcome::NotStarted;
    }
    TakeSnapshot();
    MakeMove(pos, predictedMove);
    ComputeCheckAndPins(pos);
    if (!SideHasLegalMove(pos)) {
        // The predicted move ends the game: nothing to think about.
        UnmakeMove(pos);
        RestoreSnapshot();
        ClearPonderPrediction();
        return PonderOutcome::NotStarted;
    }
    // The steps the engine's turn takes before its search, as they would be after this move.
    SwitchToEndgameIfDue(pos);
    if (game.moveNumber + 1 > 0) ReviewMaterial();

    hitTaken = false;
    game.searchUntilStopped = 1;
    StartListening(true, handleLine);
    Think(pos, static_cast<int8_t>(game.searchDepth & 0xFF), move, score);
    // A search that ended by itself waits for the line that decides.
    while (!hitTaken && !ListeningStopped()) {
        char line[InputPieceLength + 1];
        if (!PeekInputLine(line, sizeof line)) break;
        XboardSearchInputCheck();
    }
    const bool withoutMove = SearchAbandoned();
    StopListening();
    game.searchUntilStopped = 0;
    if (hitTaken) return withoutMove ? PonderOutcome::Abandoned : PonderOutcome::Hit;
    UnmakeMove(pos);
    RestoreSnapshot();
    return PonderOutcome::Stopped;
}
