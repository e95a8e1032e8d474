// Transposition table.
#include "search/ttable.h"

int transpo, ref, twoLevelTable, ttValue, ttMove, useFlag, timeStamp;
int keepMethod = 0;
int nrTtBits = 0;
int ageLimit = 720;
uint32_t nodeLimit = 0xffffffffu;
uint16_t tracePly = 0;
uint32_t ttReads, ttHits, ttWrites, ttCollisions;
TtEntry* ttTable = nullptr;

void InitTranspositionTable() {}
void TtProbe(TtResult* result) { *result = TtResult{-1, 0, 0, 0, Move{0, 0, 0, 0, 0}}; }
void TtStore(int, int, int, const Move&, uint32_t) {}
void ClearStaleEntries() {}
uint32_t CountFilledEntries() { return 0; }
double FillPercentage() { return 0.0; }
uint32_t ExpectedCollisions(uint32_t) { return 0; }
