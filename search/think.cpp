// Root search.
#include "search/think.h"

int analyzeMateFound = 0;

void Think(int, Move* resultMove, int16_t*) { resultMove->from = 0; }
void PrintVariation(const PathMove*) {}
