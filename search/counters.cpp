// The search's node counters and the ply its root stands at.
#include "search/counters.h"

uint32_t nodes, nodeBase, interiorNodes, leafNodes, quiesNodes, illegalTtMoves;
uint16_t startPly = 0;
uint16_t deepestPly = 0;
