// The node search, principal-variation records and the search counters.
#pragma once

#include "position.h"

// One record of a principal variation.
struct PathMove {
    char text[8];
    Move move;
    PathMove* next;
};

extern uint16_t allocatedPathMoves;
extern uint32_t nodes, nodeBase, interiorNodes, leafNodes, quiesNodes, illegalTtMoves;
extern uint16_t startPly;
extern uint16_t deepestPly;        // deepest ply the current search has reached (capture search included)
extern int searchStoppedByInput;   // the last search was stopped by a waiting input line

// Nodes closer than this to the end of the per-ply stacks are scored statically and not searched.
constexpr int StackGuardMargin = 4;

// Allocates a record with the given text and move and no next; ends the process on failure.
PathMove* NewPathMove(const char* text, const Move& move);
// Releases a record and the whole line below it.
void ReleasePath(PathMove* record);
// Returns the records kept for reuse to the heap (a fresh process keeps none).
void ReleasePathPool();

// Node search of the current position; slot holds the node's variation.
int16_t AlphaBeta(int depth, int alpha, int beta, PathMove** slot);
// Starts the count of nodes between two looks at the input afresh (process start).
void ResetInputPoll();
// Asks the front end about waiting input (searchInputCheck); true, with searchStoppedByInput set, when the
// search must stop for it.
bool InputStopsSearch();
// Trace output of the path from ply `from` to ply `to`.
void PrintPath(int from, int to);

// True when a move rebuilt from the table fits the board: own piece on from, a target that matches its capture flag.
bool TableMoveFitsBoard(const Move& m);
// Display text of a move in the current position, with the capture mark set for the side to move.
void FormatSearchMove(const Move& m, char out[8]);
