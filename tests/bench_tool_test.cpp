// The bench tool's command line: depth and table size, and the refusal of bad arguments.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <string>

// Runs a shell command; returns its standard output and stores the exit status.
static std::string RunBench(const std::string& arguments, int* status) {
    std::string output;
    const std::string command = std::string(VELMORA_BUILD_DIR) + "/velmora-bench " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

TEST(BenchTool, DepthAndTableSize) {
    int status = -1;
    // Depth 1 searches every position to depth 1 with the default table and prints the total.
    std::string out = RunBench("1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("start      depth  1"), std::string::npos) << out;
    EXPECT_NE(out.find("\nbench: "), std::string::npos) << out;
    EXPECT_EQ(out.find("table:"), std::string::npos) << out;
    // A table size in either order of the arguments; the smallest table still searches every position.
    for (const char* args : {"2 --hash-bits 8", "--hash-bits 8 2"}) {
        out = RunBench(args, &status);
        EXPECT_EQ(status, 0) << args << "\n" << out;
        EXPECT_EQ(out.rfind("table: 2^8 entries of 20 bytes\n", 0), 0u) << args << "\n" << out;
        EXPECT_NE(out.find("pawn-end   depth  2"), std::string::npos) << args << "\n" << out;
        EXPECT_NE(out.find("\nbench: "), std::string::npos) << args << "\n" << out;
    }
}

TEST(BenchTool, BadArgumentsGiveTheUsageLine) {
    const char* const cases[] = {"0",
                                 "81",
                                 "x",
                                 "3x",
                                 "3 4",
                                 "--hash-bits",
                                 "--hash-bits 7",
                                 "--hash-bits 27",
                                 "--hash-bits 20x",
                                 "--hash-bits 20 --hash-bits 20",
                                 "--depth 3"};
    for (const char* args : cases) {
        int status = -1;
        const std::string out = RunBench(args, &status);
        EXPECT_EQ(status, 1) << args;
        EXPECT_EQ(out, "usage: velmora-bench [depth 1..80] [--hash-bits 8..26]\n") << args;
    }
}
