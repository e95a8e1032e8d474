// Attack, check and pin detection, and the ray and pin helpers every board routine shares.
#pragma once

#include "positionrecord.h"

// First occupied square along a 0-terminated ray, or NoSquare when the ray ends first.
inline Square FirstOccupied(const Position& position, const Square* ray) {
    for (; *ray; ray++)
        if (position.board[*ray]) return *ray;
    return NoSquare;
}

// True for a piece of the colour other than side (empty and border cells are nobody's).
inline bool IsEnemy(Piece p, int side) { return p != 0 && !(p & OffBoard) && (p & 1) != side; }
// True for an empty cell or a piece of the colour other than side: a square a piece may move to.
inline bool IsTarget(Piece p, int side) { return p == 0 || IsEnemy(p, side); }

// True when a piece pinned along pin (0: not pinned) may still move along step.
inline bool PinAllows(int pin, int step) { return pin == 0 || pin == step || pin == -step; }

// True when a piece of the given colour (1 White, anything else Black) attacks the square, from the
// bitboards.
bool IsAttacked(Position& pos, Square square, int colour);
// The same answer by walking the mailbox: for a board whose bitboards are not kept (a FEN's legality
// test) and as the cross-check of the debug build.
bool IsAttackedByWalk(Position& pos, Square square, int colour);

// Number of pieces of the given colour (1 White, anything else Black) that attack the square, by the
// mailbox walk.
int CountAttackers(Position& pos, Square square, int colour);

// Fills checkCount, checkers and pinDirection for the side to move.
void ComputeCheckAndPins(Position& pos);
// Forgets which squares the last call gave a pin direction (for a position record cleared as a whole).
void ForgetPins(Position& pos);

// Scans at most limit entries of a square list; stores the first occupied square and its piece in out.
bool FirstPieceOnRay(Position& pos, int limit, const Square* ray, PieceEntry* out);
