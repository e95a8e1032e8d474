// The output interface of the engine's core: the board, evaluation, search and set-up code write through it,
// and the front end that runs them says where the text goes.
#pragma once

// Where the core's text goes: standard output unless a front end puts its own in place.
struct CoreOutput {
    void (*write)(const char* text);   // takes text, any number of whole or partial lines
    void (*flush)();                   // passes on what was written so far
};

extern CoreOutput coreOutput;   // owned by frontend/coreoutput.cpp

// The standard-output interface.
extern const CoreOutput standardOutput;

// Writes text through the interface.
void CorePrint(const char* text);
// Writes the printf-formatted text through the interface.
void CorePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Passes on what was written so far.
void CoreFlush();
