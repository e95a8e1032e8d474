// Attack, check and pin detection.
#include "board/attacks.h"

bool IsAttacked(Square, int) { return false; }
void ComputeCheckAndPins() {}
bool KingHasLegalMove(Square) { return false; }
bool CanBlockCheck(const Checker&) { return false; }
bool FirstPieceOnRay(int, const Square*, PieceEntry*) { return false; }
