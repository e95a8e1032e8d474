// FEN reader.
#include "board/fen.h"

#include <cstdio>

bool SetupFromFen(const char*, char* error, size_t errorSize) {
    std::snprintf(error, errorSize, "not implemented");
    return false;
}
