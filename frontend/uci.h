// The UCI front end: the whole session after a first command "uci", over the same core as the xboard loop.
#pragma once

// True when the line's first word is "uci": the session is to speak UCI.
bool IsUciRequest(const char* line);
// Runs the UCI session that the line "uci" began (identification first) until "quit" or end of input.
void UciSession();
