// Reading input lines from the engine's input stream, through one line buffer for every reader.
#pragma once

#include <cstdio>

extern FILE* inputStream;   // standard input unless a test or the fuzz harness sets another stream

// Longest piece of a line handed out at once: a longer line comes in pieces of this many characters.
constexpr int InputPieceLength = 255;

// Reads one line of at most size - 1 characters (newline included when it fits) into buffer, waiting
// for it when none has arrived. Returns false at end of input.
bool ReadInputLine(char* buffer, int size);
// Copies the line ReadInputLine would read next into buffer without taking it; waits like it.
bool PeekInputLine(char* buffer, int size);
// True when a line (or end of input) is waiting to be read, without blocking: the lines already in
// the engine's buffer count as well as those still in the pipe.
bool InputPending();
// Copies the waiting line of the given index (0: the next one) into buffer without taking it or waiting
// for it; false when fewer lines have arrived. A line longer than size - 1 characters counts in pieces.
bool PeekWaitingLine(int index, char* buffer, int size);
// True when the input has ended behind the lines already buffered (as far as has been read).
bool InputEnded();
// Forgets everything buffered (a fresh process buffers nothing).
void ResetInputBuffer();
