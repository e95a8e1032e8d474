// Reading input lines from the engine's input stream.
#pragma once

#include <cstdio>

extern FILE* inputStream;   // standard input unless a test or the fuzz harness sets another stream

// Reads one line of at most size - 1 characters (newline included when it fits) into buffer.
// Returns false at end of input.
bool ReadInputLine(char* buffer, int size);
// True when a line (or end of input) is waiting to be read, without blocking.
bool InputPending();
