// New-game initialisation.
#include "eval/init.h"

void InitAll() {}
