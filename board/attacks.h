// Attack, check and pin detection.
#pragma once

#include "position.h"

// True when a piece of the given colour (1 White, anything else Black) attacks the square.
bool IsAttacked(Square square, int colour);

// Number of pieces of the given colour (1 White, anything else Black) that attack the square.
int CountAttackers(Square square, int colour);

// Fills checkCount, checkers and pinDirection for the side to move.
void ComputeCheckAndPins();
// Forgets which squares the last call gave a pin direction (for a position record cleared as a whole).
void ForgetPins();

// True when the king of the side to move, on the given square, has a legal move (castling included).
bool KingHasLegalMove(Square square);

// True when a piece other than the king can move between the king and a distant checking slider.
bool CanBlockCheck(const Checker& checker);

// Scans at most limit entries of a square list; stores the first occupied square and its piece in out.
bool FirstPieceOnRay(int limit, const Square* ray, PieceEntry* out);
