// Taking moves back.
#pragma once

// Takes back the number of moves in countText (empty: one), reporting each.
void TakeBack(const char* countText);
