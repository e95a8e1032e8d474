// Input lines: standard input is read with read(2) into the engine's own buffer, so that a check for
// a waiting line sees the lines already read as well as those still in the pipe.
#include "frontend/input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

FILE* inputStream = stdin;

// Bytes read but not yet handed out: inputBytes[inputStart .. inputEnd).
static char inputBytes[4096];
static int inputStart = 0;
static int inputEnd = 0;
static bool inputEnded = false;          // the stream has reached its end (for another stream: so far)
static FILE* bufferedStream = nullptr;   // the stream the buffered bytes came from

void ResetInputBuffer() {
    inputStart = inputEnd = 0;
    inputEnded = false;
    bufferedStream = inputStream;
}

// Bytes buffered and not yet handed out.
static int BufferedLength() { return inputEnd - inputStart; }

// Length of the piece that starts at offset start of the buffered bytes: through its newline, or limit
// characters, or what is left at the end of input; 0 while the rest of the line has yet to arrive.
static int PieceLengthAt(int start, int limit) {
    const int length = BufferedLength() - start;
    if (length <= 0) return 0;
    const void* newline = memchr(inputBytes + inputStart + start, '\n', length);
    if (newline != nullptr) {
        const int through = static_cast<int>(static_cast<const char*>(newline) - (inputBytes + inputStart + start)) + 1;
        return through < limit ? through : limit;
    }
    if (length >= limit || (inputEnded && length > 0)) return length < limit ? length : limit;
    return 0;
}

// Length of the next piece (see PieceLengthAt).
static int NextPieceLength(int limit) { return PieceLengthAt(0, limit); }

// Moves the buffered bytes to the front to make room at the end.
static void CompactBuffer() {
    if (inputStart == 0) return;
    memmove(inputBytes, inputBytes + inputStart, BufferedLength());
    inputEnd -= inputStart;
    inputStart = 0;
}

// Reads more of standard input: what the pipe holds, waiting for it only when wait is set.
// Returns false when nothing was read (no data without waiting, or end of input).
static bool FillFromStandardInput(bool wait) {
    if (!wait) {
        struct pollfd watch;
        watch.fd = 0;
        watch.events = POLLIN;
        watch.revents = 0;
        if (poll(&watch, 1, 0) <= 0) return false;
    }
    for (;;) {
        const ssize_t n = read(0, inputBytes + inputEnd, sizeof inputBytes - inputEnd);
        if (n > 0) {
            inputEnd += static_cast<int>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        inputEnded = true;   // end of input, or an error that ends it
        return false;
    }
}

// Reads one more line of another stream (a file or memory stream never makes the engine wait long).
static bool FillFromStream() {
    bool any = false;
    while (inputEnd < static_cast<int>(sizeof inputBytes)) {
        const int c = getc(inputStream);
        if (c == EOF) {
            inputEnded = true;
            break;
        }
        inputBytes[inputEnd++] = static_cast<char>(c);
        any = true;
        if (c == '\n') break;
    }
    return any;
}

// Reads more input into the buffer; false when none came.
static bool FillBuffer(bool wait) {
    if (bufferedStream != inputStream) ResetInputBuffer();
    // Standard input stays ended; another stream (a test's or the fuzz harness's) is read again each time.
    if (inputStream != stdin) inputEnded = false;
    if (inputEnded) return false;
    CompactBuffer();
    if (inputEnd >= static_cast<int>(sizeof inputBytes)) return false;
    return inputStream == stdin ? FillFromStandardInput(wait) : FillFromStream();
}

// Waits until a piece of at most limit characters can be handed out; returns its length (0: end of input).
static int WaitForPiece(int limit) {
    if (bufferedStream != inputStream) ResetInputBuffer();
    for (;;) {
        const int length = NextPieceLength(limit);
        if (length > 0 || inputEnded) return length;
        if (!FillBuffer(true) && !inputEnded) return NextPieceLength(limit);
    }
}

// Copies the next piece (at most size - 1 characters) into buffer, waiting for it; returns its length.
static int CopyNextPiece(char* buffer, int size) {
    if (size <= 0) return 0;
    const int length = WaitForPiece(size - 1);
    memcpy(buffer, inputBytes + inputStart, length);
    buffer[length] = 0;
    return length;
}

bool PeekInputLine(char* buffer, int size) { return CopyNextPiece(buffer, size) > 0; }

bool ReadInputLine(char* buffer, int size) {
    const int length = CopyNextPiece(buffer, size);
    inputStart += length;
    return length > 0;
}

bool InputPending() {
    if (bufferedStream != inputStream) ResetInputBuffer();
    while (NextPieceLength(InputPieceLength) == 0 && !inputEnded) {
        if (!FillBuffer(false)) break;
    }
    return NextPieceLength(InputPieceLength) > 0 || inputEnded;
}

bool InputEnded() {
    if (bufferedStream != inputStream) ResetInputBuffer();
    return inputEnded;
}

bool PeekWaitingLine(int index, char* buffer, int size) {
    if (size <= 0 || !InputPending()) return false;
    // Whatever the pipe holds joins the buffer; the lines already there stay where they are.
    while (FillBuffer(false)) {
    }
    int start = 0;
    for (int i = 0;; i++) {
        const int length = PieceLengthAt(start, size - 1);
        if (length == 0) return false;
        if (i == index) {
            memcpy(buffer, inputBytes + inputStart + start, length);
            buffer[length] = 0;
            return true;
        }
        start += length;
    }
}
