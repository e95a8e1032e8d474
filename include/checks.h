// Assertions of the debug build (configured with VELMORA_DEBUG): a failed one names its condition, file and
// line on stderr and aborts. Other builds compile them out, their conditions unevaluated.
#pragma once

#ifdef VELMORA_DEBUG
#include <cstdio>
#include <cstdlib>

// Reports a failed assertion and aborts.
[[noreturn]] inline void AssertionFailed(const char* condition, const char* file, int line) {
    fprintf(stderr, "%s:%d: assertion \"%s\" failed\n", file, line, condition);
    abort();
}

#define ASSERT(condition) ((condition) ? static_cast<void>(0) : AssertionFailed(#condition, __FILE__, __LINE__))
#else
#define ASSERT(condition) static_cast<void>(0)
#endif
