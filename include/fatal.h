// The one way the engine ends on a failed allocation: its error line through the core's output, then status 0.
#pragma once

#include <cstdlib>

#include "coreoutput.h"

// Prints the allocation failure and ends the process.
[[noreturn]] inline void ExitOnAllocationFailure() {
    CorePrint("ERROR: malloc van ptr mislukt\n");
    std::exit(0);
}

// A heap block of the given size; ends the process when there is none.
inline void* AllocateOrExit(size_t bytes) {
    void* block = std::malloc(bytes);
    if (block == nullptr) ExitOnAllocationFailure();
    return block;
}
