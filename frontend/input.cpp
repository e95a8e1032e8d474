// Input lines, read byte by byte so that nothing waits in a hidden buffer.
#include "frontend/input.h"

#include <poll.h>

FILE* inputStream = stdin;

// Reads one line of at most size - 1 characters (newline included when it fits) into buffer.
bool ReadInputLine(char* buffer, int size) {
    int length = 0;
    if (size <= 0) return false;
    // A longer line stays in the stream; its rest is read as the next line.
    while (length < size - 1) {
        int c = getc(inputStream);
        if (c == EOF) break;
        buffer[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[length] = 0;
    return length > 0;
}

// True when a line (or end of input) is waiting on standard input; always true for another stream.
bool InputPending() {
    if (inputStream != stdin) return true;
    struct pollfd watch;
    watch.fd = 0;
    watch.events = POLLIN;
    watch.revents = 0;
    return poll(&watch, 1, 0) > 0;
}
