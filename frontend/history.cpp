// Take-back.
#include "frontend/history.h"

// Leaves the game record untouched; the unnamed argument is never read.
void TakeBack(const char*) {}
