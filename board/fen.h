// Setting up a position from a FEN string.
#pragma once

#include <cstddef>

#include "board/position.h"

// The parts of a FEN that were harmless to play from and left out, each named by one text.
constexpr int MaxFenDrops = 8;
constexpr int FenDropTextSize = 96;
struct FenDrops {
    int count;
    char text[MaxFenDrops][FenDropTextSize];
};

// Sets up the position described by fen (side to move, castling rights, en-passant square, key as the
// engine keeps it, exact piece-square sums; ply 0). The halfmove and fullmove fields are optional; the
// fullmove number (1 when missing or 0) becomes pos.firstMoveNumber. Leaves out, naming each in drops
// (when given), a castling right without its king and rook, an en-passant square that no pawn of the side
// to move can capture on, and a counter that is not a number. Refuses other malformed text, an en-passant
// square off its rank or without the pawn that passed it, and every position CheckPositionLegal refuses:
// then the position is unchanged, the reason is in error and the result is false. The tables must have
// been initialised (InitAll).
bool SetupFromFen(Position& pos, const char* fen, char* error, size_t errorSize, FenDrops* drops = nullptr);
