// Input text echoed in an output line, made safe for a terminal.
#include "frontend/echo.h"

#include <cstdint>

// Printable ASCII: from the blank up to the delete byte, which is not.
static const uint8_t FirstPrintable = 32;
static const uint8_t Delete = 127;

std::string EscapedEcho(const char* text) {
    static const char hexDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char* p = text; *p; p++) {
        const uint8_t byte = static_cast<uint8_t>(*p);
        if (byte >= FirstPrintable && byte < Delete) {
            out += *p;
        } else {
            out += "\\x";
            out += hexDigits[byte >> 4];
            out += hexDigits[byte & 0xF];
        }
    }
    return out;
}
