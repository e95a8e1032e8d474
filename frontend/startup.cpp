// Program entry.
#include "frontend/startup.h"

#include "frontend/commandloop.h"

int EngineMain(int, char**) {
    CommandLoop();
    return 0;
}
void PrintBanner() {}
void PrintAllocationCounts() {}
