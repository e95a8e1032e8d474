// The new-game initialisation sequence.
#pragma once

// Reads the configuration, draws the keys, builds every table, sets up the start position and the
// transposition table, and resets the game's loop settings.
void InitAll();
