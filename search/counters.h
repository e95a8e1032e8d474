// The search's node counters and the ply its root stands at.
#pragma once

#include <cstdint>

extern uint32_t nodes, nodeBase, interiorNodes, leafNodes, quiesNodes, illegalTtMoves;
extern uint16_t startPly;     // ply of the root of the current search
extern uint16_t deepestPly;   // deepest ply the current search has reached (capture search included)

// Nodes closer than this to the end of the per-ply stacks are scored statically and not searched.
constexpr int StackGuardMargin = 4;
