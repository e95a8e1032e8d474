// Position editing.
#include "frontend/edit.h"

void EditPosition() {}
void PlacePieceText(const char*) {}
