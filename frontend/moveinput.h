// Matching a move word against the legal moves.
#pragma once

#include "positionrecord.h"

// The legal moves of a position in generation order, with the display forms a move word is matched against.
struct MoveChoices {
    Move moves[MaxMoves];
    char texts[MaxMoves][8];
    int count;
    uint8_t side;     // side to move
    uint8_t rights;   // its castling rights
};

// Lists the legal moves of the current position and their display forms, the capture mark set for the mode.
void ListMoveChoices(MoveChoices* choices);
// Normalises word in place as ParseMove does and finds the move it names among choices; false when none agrees.
bool ChooseMove(const MoveChoices& choices, char* word, Move* chosen);

// Normalises word in place, plays the first legal move whose display form begins with it, or prints an error.
void ParseMove(char* word);
