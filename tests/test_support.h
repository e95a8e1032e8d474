// Small helpers shared by the tests that run engine routines in-process.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "frontend/commandloop.h"
#include "frontend/gamesetup.h"
#include "frontend/input.h"

// InitAll without its set-up messages.
inline void QuietInitAll() {
    testing::internal::CaptureStdout();
    InitAll();
    testing::internal::GetCapturedStdout();
}

// Runs the command loop on the given input text; returns what it printed.
inline std::string RunLoop(const std::string& input) {
    FILE* f = tmpfile();
    fwrite(input.data(), 1, input.size(), f);
    rewind(f);
    inputStream = f;
    testing::internal::CaptureStdout();
    CommandLoop();
    std::string out = testing::internal::GetCapturedStdout();
    inputStream = stdin;
    fclose(f);
    return out;
}

// Occurrences of text in s.
inline int Count(const std::string& s, const std::string& text) {
    int n = 0;
    for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) n++;
    return n;
}
