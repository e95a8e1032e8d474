// The command loop: protocol commands, the engine's turn and the opponent's moves.
#pragma once

#include <cstddef>

#include "gamecontrol.h"

extern char lineBuffer[256];
extern char wordBuffer[256];

// Copies the first word of line (at most size - 1 characters) into out; false if there is none.
bool ReadLineWord(const char* line, char* out, size_t size);
// True when the command loop would take a line with this first word for a move.
bool LineMayBeMove(const char* line, const char* word);
// Handles a line heard while a search runs, as the loop handles the lines it reads.
void HandleLineDuringSearch(const char* line);
// Runs until end of input, a resignation, a draw claim or "quit".
void CommandLoop();
