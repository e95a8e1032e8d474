// Node search.
#include "search/alphabeta.h"

uint16_t allocatedPathMoves = 0;
uint32_t nodes, nodeBase, interiorNodes, leafNodes, quiesNodes, illegalTtMoves;
uint16_t startPly = 0;

PathMove* NewPathMove(const char*, const Move&) { return nullptr; }
void ReleasePath(PathMove*) {}
int16_t AlphaBeta(int, int, int, PathMove**) { return 0; }
void PrintPath(int, int) {}
