// The command loop: protocol commands, the engine's turn and the opponent's moves.
#pragma once

#include "gamecontrol.h"

extern char lineBuffer[256];
extern char wordBuffer[256];

// Runs until end of input, a resignation, a draw claim or "quit".
void CommandLoop();
