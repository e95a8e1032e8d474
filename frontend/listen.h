// What the xboard front end hears while a search runs: the status request of analysis, and the lines
// that end the search.
#pragma once

#include "searchinput.h"

// Prints "stat01: TIME NODES DEPTH MOVESLEFT TOTALMOVES [MOVE]" for the running search (or the last one).
void PrintAnalysisStatus();
// The search's look at the input (the front end's searchInputCheck). While analysing it answers "." on
// the spot and stops the search for any other line. During the engine's own search (once StartListening
// has been called) it answers "ping", applies "post", "nopost", "easy", "hard", "time" and "otim", plays
// the best move so far on "?", ends the search without a move for "result", "new", "force", "quit",
// "edit", "setboard", "undo", "remove" and "analyze", and leaves every other line waiting. A ponder
// search goes on through "ping", "post", "nopost", "time" and "otim", turns into the engine's own search
// when the predicted move comes, and stops for any other line.
InputVerdict XboardSearchInputCheck();
// Starts listening for the command loop's next search: a ponder search, or the engine's own search.
void StartListening(bool pondering);
// Ends listening: other searches (analysis aside) hear no input.
void StopListening();
// True once a line has stopped the search listened for.
bool ListeningStopped();
// True when a line ended the engine's own search without a move: none is to be played.
bool SearchAbandoned();
