// Attack, check and pin detection, and the ray and pin helpers every board routine shares.
#pragma once

#include "include/position.h"

// First occupied square along a 0-terminated ray, or NoSquare when the ray ends first.
inline Square FirstOccupied(const Square* ray) {
    for (; *ray; ray++)
        if (pos.board[*ray]) return *ray;
    return NoSquare;
}

// True for a piece of the colour other than side (empty and border cells are nobody's).
inline bool IsEnemy(Piece p, int side) { return p != 0 && !(p & OffBoard) && (p & 1) != side; }
// True for an empty cell or a piece of the colour other than side: a square a piece may move to.
inline bool IsTarget(Piece p, int side) { return p == 0 || IsEnemy(p, side); }

// True when a piece pinned along pin (0: not pinned) may still move along step.
inline bool PinAllows(int pin, int step) { return pin == 0 || pin == step || pin == -step; }

// True when a piece of the given colour (1 White, anything else Black) attacks the square.
bool IsAttacked(Square square, int colour);

// The same answer as IsAttacked, for colour c (0 or 1), found from piece lists that agree with the board (a
// lifted king of the other side is fine): only the pieces whose kind can attack along their square
// difference to the target are looked at, and only a slider's ray is walked.
// True when a piece of colour c attacks a or b: one pass over c's piece list for both squares.
bool IsEitherAttackedByList(Square a, Square b, int c);
// True when one of the n entries of list (pieces of colour c, holding every piece of c that can attack
// square) attacks square.
bool IsAttackedByEntries(Square square, const PieceEntry* list, int n, int c);
// Copies into out (room for 16) the pieces of colour c whose kind can attack k or a square next to it along
// their square difference; returns their number. They are every possible attacker of those squares.
int GatherKingZoneAttackers(Square k, int c, PieceEntry* out);

// Number of pieces of the given colour (1 White, anything else Black) that attack the square.
int CountAttackers(Square square, int colour);

// Fills checkCount, checkers and pinDirection for the side to move.
void ComputeCheckAndPins();
// Forgets which squares the last call gave a pin direction (for a position record cleared as a whole).
void ForgetPins();

// Scans at most limit entries of a square list; stores the first occupied square and its piece in out.
bool FirstPieceOnRay(int limit, const Square* ray, PieceEntry* out);
