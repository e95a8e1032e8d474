// Command loop.
#include "frontend/commandloop.h"

GameControl game;
char lineBuffer[256];
char wordBuffer[256];

void CommandLoop() {}
