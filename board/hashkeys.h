// Zobrist keys drawn from the 48-bit generator.
#pragma once

#include <array>

#include "positionrecord.h"

extern HashKey pawnHashTable[2][SquareCount];
extern HashKey knightHashTable[2][SquareCount];
extern HashKey bishopHashTable[2][SquareCount];
extern HashKey rookHashTable[2][SquareCount];
extern HashKey queenHashTable[2][SquareCount];
extern HashKey kingHashTable[2][SquareCount];
extern HashKey enPassantHashTable[9];
extern HashKey castlingHashTable[2][2];
extern HashKey movedHash;

extern int hashSeedFixed;   // 1: InitHashKeys seeds with hashSeedValue instead of the clock
extern uint32_t hashSeedValue;

// Seeds the generator as srand48 does.
void SeedRandom(uint32_t seed);
// Next value in [0, 1), the sequence of drand48.
double NextRandom();
// Seeds from the clock (or the fixed seed) and draws every key in order.
void InitHashKeys();
// Reports every zero or repeated key.
void CheckHashKeys();
// The key table of the piece's type and colour, or nullptr after an error line (callers then skip the XOR).
HashKey* GetHashTable(Piece code);
// GetHashTable's table for every code, without the error line: nullptr where GetHashTable reports the code.
extern const std::array<HashKey*, 256> keyTableByCode;
