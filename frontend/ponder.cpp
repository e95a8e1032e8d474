// Pondering: the predicted reply, the snapshot that a missed prediction restores, and the hit.
#include "frontend/ponder.h"

#include <cstring>

#include "board/attacks.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/moveformat.h"
#include "eval/evaltables.h"
#include "frontend/commandloop.h"
#include "frontend/input.h"
#include "frontend/listen.h"
#include "frontend/moveinput.h"
#include "frontend/result.h"
#include "gamecontrol.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "settings.h"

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
    EvalState eval;
    Settings settings;
    int32_t resignStreak;
    int drawOfferPending, drawClaimPending, lonePawnDoubled;
    int moveNowRequested, abortSearch;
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
    SaveEvalState(&snapshot.eval);
    snapshot.settings = settings;
    snapshot.resignStreak = resignStreak;
    snapshot.drawOfferPending = drawOfferPending;
    snapshot.drawClaimPending = drawClaimPending;
    snapshot.lonePawnDoubled = lonePawnDoubled;
    snapshot.moveNowRequested = game.moveNowRequested;
    snapshot.abortSearch = game.abortSearch;
    snapshot.engineSide = game.engineSide;
}

// Puts back what TakeSnapshot kept.
static void RestoreSnapshot() {
    pos = snapshot.position;
    RestoreEvalState(snapshot.eval);
    settings = snapshot.settings;
    resignStreak = snapshot.resignStreak;
    drawOfferPending = snapshot.drawOfferPending;
    drawClaimPending = snapshot.drawClaimPending;
    lonePawnDoubled = snapshot.lonePawnDoubled;
    game.moveNowRequested = snapshot.moveNowRequested;
    game.abortSearch = snapshot.abortSearch;
    game.engineSide = snapshot.engineSide;
}

PonderOutcome PonderOnOpponentTime(Move* move, int16_t* score) {
    if (!PonderDue()) return PonderOutcome::NotStarted;
    ListMoveChoices(&ponderChoices);
    if (!AmongChoices(ponderChoices, predictedMove)) {
        ClearPonderPrediction();
        return PonderOutcome::NotStarted;
    }
    TakeSnapshot();
    MakeMove(predictedMove);
    ComputeCheckAndPins();
    if (!SideHasLegalMove()) {
        // The predicted move ends the game: nothing to think about.
        UnmakeMove();
        RestoreSnapshot();
        ClearPonderPrediction();
        return PonderOutcome::NotStarted;
    }
    // The steps the engine's turn takes before its search, as they would be after this move.
    SwitchToEndgameIfDue();
    if (game.moveNumber + 1 > 0) ReviewMaterial();

    hitTaken = false;
    game.searchUntilStopped = 1;
    StartListening(true);
    Think(static_cast<int8_t>(game.searchDepth & 0xFF), move, score);
    // A search that ended by itself waits for the line that decides.
    while (!hitTaken && !ListeningStopped()) {
        char line[InputPieceLength + 1];
        if (!PeekInputLine(line, sizeof line)) break;
        XboardSearchInputCheck();
    }
    const bool abandoned = SearchAbandoned();
    StopListening();
    game.searchUntilStopped = 0;
    if (hitTaken) return abandoned ? PonderOutcome::Abandoned : PonderOutcome::Hit;
    UnmakeMove();
    RestoreSnapshot();
    return PonderOutcome::Stopped;
}

bool PonderLineIsHit(const char* line) {
    char word[256];
    if (!ReadLineWord(line, word, sizeof word) || !LineMayBeMove(line, word)) return false;
    Move chosen;
    return ChooseMove(ponderChoices, word, &chosen) && MoveEquals(chosen, predictedMove);
}

void TakePonderHit() {
    // What accepting the opponent's move does besides playing it (the move is on the board already).
    game.moveNumber++;
    hitTaken = true;
    game.searchUntilStopped = 0;
    SetSearchDeadlines();
}
