// Ownership of the position record, and a from-scratch consistency check for tests.
#pragma once

#include "position.h"

#include <cstddef>

// Key of the current position recomputed from the board, castling rights, en-passant state and ply parity
// relative to the set-up (movedHash once per move since the set-up).
HashKey ComputeKeyFromScratch();

// Checks board, piece lists, piece indices, king squares, material, piece-square sums and the key against a
// recomputation from the board; on a mismatch writes a description into message and returns false.
bool VerifyPosition(char* message, size_t size);
