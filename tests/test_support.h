// Small helpers shared by the tests that run engine routines in-process.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "board/hashkeys.h"
#include "board/moveformat.h"

#include "frontend/commandloop.h"
#include "frontend/gamesetup.h"
#include "frontend/input.h"
#include "frontend/reset.h"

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

// Display text of the move the game's position played at ply p.
inline std::string PlayedText(int p) {
    char text[8];
    PlayedMoveText(pos, p, text);
    return text;
}

// Occurrences of text in s.
inline int Count(const std::string& s, const std::string& text) {
    int n = 0;
    for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) n++;
    return n;
}

// Runs the command loop in this process from a fresh engine state on the given input, in an empty
// working directory (no configuration file), with the hash keys of seed 1; returns what it printed.
inline std::string RunLoopInProcess(const std::string& input) {
    char directory[] = "/tmp/velmora-regression-XXXXXX";
    if (mkdtemp(directory) == nullptr) return "mkdtemp failed";
    char start[4096];
    if (getcwd(start, sizeof start) == nullptr || chdir(directory) != 0) return "chdir failed";
    ResetEngineState();
    hashSeedFixed = 1;
    hashSeedValue = 1;
    FILE* stream = tmpfile();
    fwrite(input.data(), 1, input.size(), stream);
    rewind(stream);
    inputStream = stream;
    testing::internal::CaptureStdout();
    CommandLoop();
    std::string out = testing::internal::GetCapturedStdout();
    inputStream = stdin;
    fclose(stream);
    EXPECT_EQ(chdir(start), 0);
    rmdir(directory);
    return out;
}
