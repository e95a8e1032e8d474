// Setting up a position from a FEN string.
#pragma once

#include <cstddef>

// Sets up the position described by fen (side to move, castling rights, en-passant square, key as the
// engine keeps it; ply 0). On malformed input leaves the position unchanged, writes the reason into
// error and returns false. The tables must have been initialised (InitAll).
bool SetupFromFen(const char* fen, char* error, size_t errorSize);
