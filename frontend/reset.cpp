// Process-start state of every module, restored in one place for harnesses that run many sessions.
#include "frontend/reset.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/hashkeys.h"
#include "board/moveformat.h"
#include "board/movegen.h"
#include "board/position.h"
#include "frontend/commandloop.h"
#include "frontend/gamesetup.h"
#include "frontend/input.h"
#include "frontend/listen.h"
#include "frontend/result.h"
#include "frontend/rootmoves.h"
#include "frontend/xboardoptions.h"
#include "gamecontrol.h"
#include "positionrecord.h"
#include "search/alphabeta.h"
#include "search/ordering.h"
#include "search/report.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "search/variation.h"
#include "search/worker.h"
#include "settings.h"

// Board and moves: the position record and the generator counters.
static void ResetBoardState() {
    memset(&pos, 0, sizeof pos);
    ForgetPsqSumsExact();
    ForgetPins(pos);
    gameLists.allocated = 0;
    ReleasePooledLists(gameLists);
    gameLists.generateCalls = 0;
    gameLists.generatedMoveTotal = 0;
}

// Front end: loop state, the evaluation, configuration and result state, input and the line buffers.
static void ResetFrontEndState() {
    game = GameControl{};
    ResetRuleState();
    memset(lineBuffer, 0, sizeof lineBuffer);
    memset(wordBuffer, 0, sizeof wordBuffer);
    inputStream = stdin;
    searchInputCheck = XboardSearchInputCheck;   // a UCI session puts its own in place
    searchReport = nullptr;                      // and its report
    ClearPonderPrediction();
    ResetInputBuffer();
    ResetSessionOptions();
    ForgetRootMoves();
}

// Keys and geometry: the tables InitAll builds.
static void ResetTableState() {
    memset(pawnHashTable, 0, sizeof pawnHashTable);
    memset(knightHashTable, 0, sizeof knightHashTable);
    memset(bishopHashTable, 0, sizeof bishopHashTable);
    memset(rookHashTable, 0, sizeof rookHashTable);
    memset(queenHashTable, 0, sizeof queenHashTable);
    memset(kingHashTable, 0, sizeof kingHashTable);
    memset(enPassantHashTable, 0, sizeof enPassantHashTable);
    memset(castlingHashTable, 0, sizeof castlingHashTable);
    movedHash = HashKey{0, 0};
    hashSeedFixed = 0;
    hashSeedValue = 0;

    memset(knightTargets, 0, sizeof knightTargets);
    memset(bishopRays, 0, sizeof bishopRays);
    memset(rookRays, 0, sizeof rookRays);
    memset(pawnPushTable, 0, sizeof pawnPushTable);
    memset(pawnCaptureTable, 0, sizeof pawnCaptureTable);
    memset(squareTo64, 0, sizeof squareTo64);
    memset(squareFrom64, 0, sizeof squareFrom64);
    memset(promotionIndex, 0, sizeof promotionIndex);
    memset(promotionPiece, 0, sizeof promotionPiece);
    memset(moveTypeIndex, 0, sizeof moveTypeIndex);
    memset(moveTypeFlags, 0, sizeof moveTypeFlags);
    memset(pieceChar, 0, sizeof pieceChar);
}

// Search: counters, history, clock, the table's settings and the table itself.
static void ResetSearchState() {
    SearchWorker& w = mainWorker;
    memset(&w.pos, 0, sizeof w.pos);
    w.lists.allocated = 0;
    ReleasePooledLists(w.lists);
    w.lists.generateCalls = 0;
    w.lists.generatedMoveTotal = 0;
    w.paths.allocated = 0;
    ReleasePathPool(w.paths);
    ResetWorkerCounters(w);
    w.startPly = 0;
    w.deepestPly = 0;
    expectedReply = Move{0, 0, 0, 0, 0};
    rootMoveFilterCount = 0;
    searchStoppedByInput = 0;
    searchStop.store(0);
    ResetInputPoll(w);
    analyzeMateFound = 0;
    ClearHistory(w);
    searchDeadline = 0;
    searchHardDeadline = INT64_MAX;
    searchStartTime = 0.0;
    searchStartMs = 0;
    searchTimeCapMs = 0;
    searchDepthCap = 0;
    searchNodeCap = 0;

    transpo = ref = twoLevelTable = ttValue = ttMove = useFlag = timeStamp = 0;
    keepMethod = KeepNew;
    nrTtBits = 0;
    ageLimit = 720;
    nodeLimit = 0xffffffffu;
    tracePly = 0;
    ttGeneration = 0;
    ttSizeBitsCap = 0;
    // The table is one calloc'd block; the next initialisation allocates a fresh one.
    free(ttTable);
    ttTable = nullptr;
    w.table = ProcessTable();
}

// Left as they are: the command loop's read-ahead line, always handled before the loop returns, the
// random generator's state, seeded afresh before every key is drawn, and the UCI front end's state, set
// afresh when a UCI session starts.
void ResetEngineState() {
    ResetBoardState();
    ResetFrontEndState();
    ResetTableState();
    ResetSearchState();
}
