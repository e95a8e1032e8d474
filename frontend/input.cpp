// Input lines.
#include "frontend/input.h"

FILE* inputStream = stdin;

bool ReadInputLine(char*, int) { return false; }
bool InputPending() { return true; }
