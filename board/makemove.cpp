// Making and unmaking moves.
#include "board/makemove.h"

void MakeMove(const Move&) {}
void UnmakeMove() {}
