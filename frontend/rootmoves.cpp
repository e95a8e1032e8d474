// The root moves a search of the current position may play: xboard's "exclude" and "include". The set
// belongs to one position (its ply and key); in any other position every move is searched.
#include "frontend/rootmoves.h"

#include <cstdio>
#include <cstring>

#include "frontend/gamesetup.h"
#include "frontend/lineword.h"
#include "frontend/moveinput.h"
#include "frontend/uci.h"
#include "gamecontrol.h"
#include "positionrecord.h"
#include "search/think.h"

// Whether a set is in force, its moves, and the position it belongs to.
static bool restricted = false;
static Move allowed[RootSlots];
static int allowedCount = 0;
static uint16_t ownerPly = 0;
static HashKey ownerKey = HashKey{0, 0};

// True when a set is in force for the current position.
static bool SetBelongsHere() {
    return restricted && ownerPly == pos.ply && KeyEquals(ownerKey, pos.hashKeyHistory[pos.ply]);
}

// Starts a set for the current position: every legal move, or none.
static void StartSet(bool everyMove) {
    restricted = true;
    ownerPly = pos.ply;
    ownerKey = pos.hashKeyHistory[pos.ply];
    allowedCount = 0;
    if (!everyMove) return;
    MoveChoices choices;
    ListMoveChoices(&choices);
    for (int i = 0; i < choices.count; i++) allowed[allowedCount++] = choices.moves[i];
}

// The index of move in the set, -1 when it is not there.
static int IndexInSet(const Move& move) {
    for (int i = 0; i < allowedCount; i++) {
        if (MoveEquals(allowed[i], move)) return i;
    }
    return -1;
}

void RestrictRootMoves(bool include, const char* args) {
    const char* command = include ? "include" : "exclude";
    char word[256];
    if (!ReadLineWord(args, word, sizeof word)) {
        printf("Error (move required): %s\n", command);
        return;
    }
    if (!SetBelongsHere()) restricted = false;
    if (strcmp(word, "all") == 0) {
        if (include) restricted = false;
        else StartSet(false);
        return;
    }
    if (game.positionInvalid) {
        printf("Error (invalid position): %s %s\n", command, word);
        return;
    }
    Move move;
    if (!FindLegalMove(word, &move)) {
        // Never "illegal": the interface would read the line as a claim against the opponent's last move.
        printf("Error (no such move): %s %s\n", command, word);
        return;
    }
    if (include) {
        // Without a set every move is included already.
        if (restricted && IndexInSet(move) < 0) allowed[allowedCount++] = move;
        return;
    }
    if (!restricted) StartSet(true);
    const int at = IndexInSet(move);
    if (at < 0) return;
    allowed[at] = allowed[allowedCount - 1];
    allowedCount--;
}

void ForgetRootMoves() { restricted = false; }

bool PrepareRootFilter() {
    rootMoveFilterCount = 0;
    if (!SetBelongsHere()) {
        restricted = false;
        return true;
    }
    // An empty set holds an analysis back; the engine's own move is chosen among all moves.
    if (allowedCount == 0) return !game.analyzeMode;
    memcpy(rootMoveFilter, allowed, sizeof(Move) * static_cast<size_t>(allowedCount));
    rootMoveFilterCount = allowedCount;
    return true;
}
