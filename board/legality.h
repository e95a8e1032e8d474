// Legality tests: legal moves of the side to move, the king's steps and castling, set-up positions.
#pragma once

#include <cstddef>

#include "positionrecord.h"

// True when the king may step along step onto a cell holding q as far as the checks allow (d0, d1: the
// checkers' directions from the king, 0 for none): an empty cell off the checking lines, or an enemy piece
// no checker backs along the step; never an own piece. Whether the cell is attacked is the caller's test.
inline bool KingStepPassesChecks(Piece q, int step, int side, int d0, int d1) {
    if (q == 0) return !(step == d0 || step == d1 || step == -d0 || step == -d1);
    if ((q & 1) == side) return false;
    return !(-step == d0 || -step == d1);
}
// True when the side to move holds the short (long) castling right, the squares between king and rook are
// empty and the squares the king crosses and reaches are not attacked. For a side not in check.
bool ShortCastleAllowed(Position& pos);
bool LongCastleAllowed(Position& pos);
// True when the king of the side to move, on the given square, has a legal move (castling included).
bool KingHasLegalMove(Position& pos, Square square);
// True when capturing en passant from s, taking the pawn on v, would leave the own king attacked along a
// line the two pawns opened. The capturing pawn's own pin is tested by the caller.
bool EnPassantExposesKing(Position& pos, Square s, Square v);
// True when a piece other than the king can move between the king and a distant checking slider.
bool CanBlockCheck(Position& pos, const Checker& checker);
// True when the side to move has a legal move; ComputeCheckAndPins must have run for the position.
bool SideHasLegalMove(Position& pos);

// Whether the board may be searched: each colour exactly one king, at most 16 pieces and 8 pawns, no more
// promoted pieces than missing pawns allow, no pawn on rank 1 or 8, the side not to move not in check and
// the side to move checked by at most two pieces. Reads only board and sideToMove; on failure writes a
// short reason and returns false.
bool CheckPositionLegal(Position& pos, char* reason, size_t size);
