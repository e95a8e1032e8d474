// The words of a protocol line: blanks, the first word, and whether a line may hold a move.
#pragma once

#include <cstddef>

// Skips blanks; returns the first other character.
const char* SkipBlanks(const char* p);
// True when the line holds nothing but blanks.
bool IsBlankLine(const char* line);
// Copies the first word of line (at most size - 1 characters) into out; false if there is none.
bool ReadLineWord(const char* line, char* out, size_t size);
// True when the line is the status request of analysis: "." as its first word.
bool IsStatusRequest(const char* line);
// True when the line is "ping" (with or without its number).
bool IsPingRequest(const char* line);
// True when the command loop would take a line with this first word for a move.
bool LineMayBeMove(const char* line, const char* word);
