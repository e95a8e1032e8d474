// Move texts: the seven-character display form, and the UCI form.
#pragma once

#include "board/position.h"

// Renders the move (before it is played) into out, seven characters and a terminating zero. A capture is
// marked 'x' when the engine moves outside force mode, '-' otherwise.
void FormatMove(Position& pos, const Move& m, char out[8]);
// Writes the move as UCI text ("e2e4", "e7e8q", castling as the king's move "e1g1") into out.
void FormatUciMove(const Move& m, char out[6]);
