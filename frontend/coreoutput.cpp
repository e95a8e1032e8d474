// The output interface of the engine's core, standard output by default.
#include "coreoutput.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

// Writes text to standard output.
static void WriteStandardOutput(const char* text) { fputs(text, stdout); }

// Flushes standard output.
static void FlushStandardOutput() { fflush(stdout); }

const CoreOutput standardOutput = {WriteStandardOutput, FlushStandardOutput};
CoreOutput coreOutput = standardOutput;

void CorePrint(const char* text) { coreOutput.write(text); }

void CorePrintf(const char* format, ...) {
    // Most text fits a line's buffer; longer text is formatted again into a block of its size.
    char text[512];
    va_list args;
    va_start(args, format);
    const int length = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) return;
    if (static_cast<size_t>(length) < sizeof text) {
        coreOutput.write(text);
        return;
    }
    std::vector<char> block(static_cast<size_t>(length) + 1);
    va_start(args, format);
    vsnprintf(block.data(), block.size(), format, args);
    va_end(args);
    coreOutput.write(block.data());
}

void CoreFlush() { coreOutput.flush(); }
