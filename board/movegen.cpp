// Legal move generation.
#include "board/movegen.h"

#include <cstdlib>

uint16_t allocatedMoveLists = 0;
uint32_t generateCalls = 0;
uint32_t generatedMoveTotal = 0;

void GenerateMoves(Move**, uint8_t* count) { *count = 0; }
void GenerateCaptures(Move**, uint8_t* count) { *count = 0; }
void ReleaseMoveList(Move* list) {
    std::free(list);
    allocatedMoveLists--;
}
