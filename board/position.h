// The position record: its set-up routines, from-scratch recomputations and checks of it.
#pragma once

#include <cstddef>

#include "positionrecord.h"

// Copies the record from into to: every field, and the per-ply stacks as far as they hold anything read
// again (the plies played and the move texts kept for reuse).
void CopyPosition(Position& to, const Position& from);
// Empties the board and resets the position state.
void ClearPosition(Position& pos);
// Places the 32 pieces of the initial position and completes the key.
void SetupStartPosition(Position& pos);
// Puts a piece on an empty playable square, updating lists, king square, material and key.
void PlacePiece(Position& pos, Piece code, Square square);

// Key of the current position recomputed from the board, castling rights, en-passant state and side to move
// (movedHash exactly when Black is to move, however the position was reached).
HashKey ComputeKeyFromScratch(Position& pos);
// Gives the move to side in a position at ply 0, with movedHash in the key exactly when side is Black, so
// that a set-up position has the key it has when reached by moves.
void SetSideToMove(Position& pos, uint8_t side);

// Piece-square sums of both colours recomputed from the piece lists (wrapping at 16 bits), without output.
void RecomputePsqSums(Position& pos, int16_t sums[2]);

// Records that the piece-square sums are exact for the current position at ply 0 (SetupFromFen calls it).
void MarkPsqSumsExact(Position& pos);
// Forgets that record, as at process start.
void ForgetPsqSumsExact();

// Checks board, bitboards, piece lists, piece indices, king squares, material, piece-square sums and the key against a
// recomputation from the board; on a mismatch writes a description into message and returns false. The sums
// are checked only for a game that starts from the last MarkPsqSumsExact (same ply-0 key, same evaluation
// tables): they must be the recomputation plus the castling bonus and capture adjustment of every move since
// ply 0. After other set-ups the sums are not exact until the search rebuilds them, so they are not checked.
bool VerifyPosition(Position& pos, char* message, size_t size);
// True when VerifyPosition accepts pos; else prints its message on stderr first. The debug build asserts it
// after every set-up, make and unmake.
bool PositionIsSound(Position& pos);
