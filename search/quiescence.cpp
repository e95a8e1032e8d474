// Capture search.
#include "search/quiescence.h"

int16_t Quiescence(int, int, PathMove**, int, int, int, uint32_t) { return 0; }
int16_t StandPat(int, int, int, uint32_t) { return 0; }
