// Board display.
#include "frontend/display.h"

void ShowBoard() {}
