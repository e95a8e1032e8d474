// The command loop: protocol commands, the engine's turn and the opponent's moves.
#pragma once

#include "gamecontrol.h"

extern char lineBuffer[256];
extern char wordBuffer[256];

// Handles a line heard while a search runs, as the loop handles the lines it reads.
void HandleLineDuringSearch(const char* line);
// Runs until end of input, a resignation, a draw claim or "quit".
void CommandLoop();
