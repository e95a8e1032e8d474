// Position editing.
#pragma once

// Reads edit-mode lines from the input until a line beginning with '.' or end of input.
void EditPosition();
// Places one piece given as colour letter, piece letter, file, rank (or colour, file, rank for a pawn).
void PlacePieceText(const char* text);
