// New-game set-up: configuration, keys, tables, the start position and the transposition table.
#include "frontend/gamesetup.h"

#include "board/geometry.h"
#include "board/hashkeys.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/evaltables.h"
#include "frontend/config.h"
#include "frontend/result.h"
#include "frontend/xboardoptions.h"
#include "gamecontrol.h"
#include "search/ordering.h"
#include "search/ttable.h"
#include "search/variation.h"
#include "search/worker.h"
#include "settings.h"

Position pos;
MoveLists gameLists;

void InitAll() {
    // 1. The configuration file.
    LoadConfig("velmora.ini");
    // The values the interface's dialog gave this session outweigh the file's (the table size included).
    ApplySessionOptions();
    // 2. Fresh keys, checked.
    InitHashKeys();
    CheckHashKeys();
    // 3. Empty position and no move-ordering history.
    ClearPosition(pos);
    ClearHistory(mainWorker);
    // 4. Geometry, read off the cleared board.
    InitGeometry(pos);
    // 5. Blank piece letters.
    InitPieceChar();
    // 6. Piece values from the configured values.
    InitMaterialValues();
    // 7. Allocation counters.
    gameLists.allocated = 0;
    mainWorker.lists.allocated = 0;
    mainWorker.paths.allocated = 0;
    // 8. The initial position with its key and material.
    SetupStartPosition(pos);
    // 9. Move-code tables.
    InitCodeTables();
    // 10. The table-scaling step once more.
    ScaleEvalTables();
    // 11. The transposition table.
    InitTranspositionTable();
    mainWorker.table = ProcessTable();
    // 12. The loop's settings for a new game.
    game.firstEmptyMoveAllowed = 1;
    game.forceMode = 0;
    game.searchDepth = 80;
    game.moveNumber = 0;
    game.timeAdjust = settings.timeAdjustGivenThisRead ? settings.timeAdjustFromFile : 60;
    game.moveTimeBudget = 0;
    game.positionInvalid = 0;
}

void InitFreshGame() {
    ResetRuleState();
    // The set-up's scaling step divides the engine side's tables: Black's, as in a process just started.
    game.engineSide = Black;
    game.positionEdited = 0;
    game.blackToMoveMarker = 0;
    game.lastScore = 0;
    InitAll();
}
