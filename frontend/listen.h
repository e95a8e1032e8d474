// What the xboard front end hears while a search runs: the status request of analysis, and the lines
// that end the search.
#pragma once

#include "searchinput.h"

// Prints "stat01: TIME NODES DEPTH MOVESLEFT TOTALMOVES [MOVE]" for the running search (or the last one).
void PrintAnalysisStatus();
// The search's look at the input (the front end's searchInputCheck): while analysing, answers "." on
// the spot and stops the search for any other line; the engine's own search reads no input.
InputVerdict XboardSearchInputCheck();
