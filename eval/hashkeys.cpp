// Hash keys.
#include "eval/hashkeys.h"

// Holds the zero-initialised hash key tables, with piece keys indexed by colour, then square.
HashKey pawnHashTable[2][SquareCount];
HashKey knightHashTable[2][SquareCount];
HashKey bishopHashTable[2][SquareCount];
HashKey rookHashTable[2][SquareCount];
HashKey queenHashTable[2][SquareCount];
HashKey kingHashTable[2][SquareCount];
HashKey enPassantHashTable[9];
HashKey castlingHashTable[2][2];
HashKey movedHash;
// RunBench sets this and hashSeedValue before its first InitAll and leaves both set.
int hashSeedFixed = 0;
uint32_t hashSeedValue = 0;

void SeedRandom(uint32_t) {}
double NextRandom() { return 0.0; }
void InitHashKeys() {}
void CheckHashKeys() {}
HashKey* GetHashTable(Piece code) { return pawnHashTable[code & 1]; }
