// Move input.
#include "frontend/moveinput.h"

void ParseMove(char*) {}
