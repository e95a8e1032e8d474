// The root moves a search of the current position may play: xboard's "exclude" and "include".
#pragma once

// "exclude MOVE", "include MOVE", "exclude all", "include all" (include tells which): changes the set of
// root moves of the current position, or prints one error line for a move that is no legal move of it.
void RestrictRootMoves(bool include, const char* args);
// Every root move is searched again: the position was set up afresh, taken back to, or analysis ended.
void ForgetRootMoves();
// Hands the set of the current position to the search's root filter (none when every move is allowed);
// false when the set is empty while analysing: there is nothing to search until a move is included.
bool PrepareRootFilter();
