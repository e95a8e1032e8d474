// The decimal number reader of the command lines, the configuration file and FEN move counters.
#pragma once

#include <cstdint>

// Magnitudes beyond this are read as this; every caller's bounds lie within it.
constexpr int64_t DecimalLimit = 1000000000000000LL;

// The values a reader accepts: a number beyond them is read as the nearer bound.
struct DecimalBounds {
    int64_t low;
    int64_t high;
};

// Reads an optional sign and decimal digits at text into *value, clamped to bounds; *inRange (when given)
// tells whether the number lay within them. Returns the text after the digits, or null, with nothing
// written, when no digit follows the sign.
inline const char* ReadDecimal(const char* text, DecimalBounds bounds, int64_t* value, bool* inRange = nullptr) {
    const char* s = text;
    const bool negative = *s == '-';
    if (*s == '+' || *s == '-') s++;
    if (*s < '0' || *s > '9') return nullptr;
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        if (v < DecimalLimit) v = v * 10 + (*s - '0');
    }
    if (v > DecimalLimit) v = DecimalLimit;
    if (negative) v = -v;
    if (inRange != nullptr) *inRange = v >= bounds.low && v <= bounds.high;
    *value = v < bounds.low ? bounds.low : (v > bounds.high ? bounds.high : v);
    return s;
}
