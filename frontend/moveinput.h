// Matching a move word against the legal moves.
#pragma once

// Normalises word in place, plays the first legal move whose display form begins with it, or prints an error.
void ParseMove(char* word);
