// The UCI front end: the whole session after a first command "uci", over the same core as the xboard loop.
#pragma once

#include <cstdint>

#include "types.h"

// True when the line's first word is "uci": the session is to speak UCI.
bool IsUciRequest(const char* line);
// Runs the UCI session that the line "uci" began (identification first) until "quit" or end of input.
void UciSession();
// Finds the legal move of the side to move that word names in UCI form ("e2e4", "e7e8q", "e1g1"); false when
// there is none.
bool FindLegalMove(const char* word, Move* found);
