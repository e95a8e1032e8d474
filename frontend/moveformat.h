// The seven-character display form of a move.
#pragma once

#include "types.h"

extern char captureMark;   // separator of a capture: 'x' or '-'

// Renders the move (before it is played) into out, seven characters and a terminating zero.
void FormatMove(const Move& m, char out[8]);
