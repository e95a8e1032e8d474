// The root search: iterative deepening, thinking output and statistics.
#pragma once

#include "search/alphabeta.h"

extern int analyzeMateFound;

// Root records and working arrays: room for every legal move (the most known in a position is 218).
constexpr int RootSlots = MaxMoves;
// Deepest iteration searched, whatever depth is asked for.
constexpr int MaxIterationDepth = 80;

// The move the last search's principal variation expects in reply to its best move (from 0: none).
extern Move expectedReply;
// Root moves a search is limited to (UCI "searchmoves"); a count of 0 searches every move.
extern Move rootMoveFilter[RootSlots];
extern int rootMoveFilterCount;
// Lines a UCI search or an xboard analysis shows (MultiPV), best first; set by the front ends.
constexpr int MinMultiPvLines = 1;
constexpr int MaxMultiPvLines = 256;
extern int multiPvLines;

// Searches the worker's position to the depth limit; fills resultMove (from 0: no move) and score.
// While analysing there is no deadline; a line the front end must handle stops any search (searchInputCheck,
// searchStoppedByInput is then set). A silent record's search ends at the depth limit, the node limit, a
// shortest mate or its stop signal.
void SearchRoot(SearchWorker& w, int depth, Move* resultMove, int16_t* score);
// SearchRoot of the game's position in mainWorker over the process's table; the piece-square sums that the
// search rebuilt at its root go back into the game's record.
void Think(Position& gamePosition, int depth, Move* resultMove, int16_t* score);

// How a game ended on the board, for the protocol's result line.
enum class GameOutcome : uint8_t { WhiteMates, BlackMates, Stalemate, InsufficientMaterial };
// The outcome of a mate given by the winner's colour.
GameOutcome MateBy(uint8_t winner);
// Prints the result line of the outcome ("1-0 {White mates}" and the like); nothing in a UCI session or
// while analysing.
void PrintResultLine(GameOutcome outcome);
