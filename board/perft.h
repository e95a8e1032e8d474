// Perft: the leaves of the legal move tree, counted with the engine's own generator and make/unmake.
#pragma once

#include <cstdint>

#include "board/movegen.h"
#include "board/position.h"

// Leaves of the tree depth plies deep from the current position (1 at depth 0); the position is left as it was.
uint64_t Perft(Position& pos, MoveLists& lists, int depth);
// Perft with one line "e2e4: 13160" per root move (UCI move text), printed as each is counted; returns the total.
uint64_t PerftDivide(Position& pos, MoveLists& lists, int depth);
