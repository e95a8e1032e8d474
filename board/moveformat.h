// The seven-character display form of a move.
#pragma once

#include "position.h"

// Renders the move (before it is played) into out, seven characters and a terminating zero. A capture is
// marked 'x' when the engine moves outside force mode, '-' otherwise.
void FormatMove(Position& pos, const Move& m, char out[8]);
