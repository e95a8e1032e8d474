// The words of a protocol line.
#include "frontend/lineword.h"

#include <cctype>
#include <cstring>

const char* SkipBlanks(const char* p) {
    while (*p && isspace(static_cast<unsigned char>(*p))) p++;
    return p;
}

bool IsBlankLine(const char* line) { return *SkipBlanks(line) == 0; }

bool IsStatusRequest(const char* line) {
    const char* p = SkipBlanks(line);
    return p[0] == '.' && (p[1] == 0 || isspace(static_cast<unsigned char>(p[1])));
}

bool IsPingRequest(const char* line) {
    char word[8];
    return ReadLineWord(line, word, sizeof word) && strcmp(word, "ping") == 0;
}

bool ReadLineWord(const char* line, char* out, size_t size) {
    const char* p = SkipBlanks(line);
    size_t n = 0;
    while (p[n] && !isspace(static_cast<unsigned char>(p[n])) && n + 1 < size) {
        out[n] = p[n];
        n++;
    }
    out[n] = 0;
    return n > 0;
}

// Characters no move word holds: a line with any of them is a command (or an unknown one), never a move.
static const char* const NonMoveCharacters = "ijklmopstuvwxyz90";

bool LineMayBeMove(const char* line, const char* word) {
    // "hard" and "?" are the commands spelled without such a character ("." only while analysing).
    return strpbrk(line, NonMoveCharacters) == nullptr && strcmp(word, "hard") != 0 && strcmp(word, "?") != 0;
}
