// The bench tool's command line: depth and table size, the refusal of bad arguments, and the engine's own
// "velmora bench".
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Reads a started command's standard output to its end; returns it and stores the exit status.
static std::string ReadToEnd(FILE* pipe, int* status) {
    std::string output;
    if (!pipe) return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

// Runs velmora-bench with the arguments; returns its standard output and error and stores the exit status.
static std::string RunBench(const std::string& arguments, int* status) {
    const std::string command = std::string(VELMORA_BUILD_DIR) + "/velmora-bench " + arguments + " 2>&1";
    return ReadToEnd(popen(command.c_str(), "r"), status);
}

// The lines of text.
static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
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
                                 "--threads",
                                 "--threads 0",
                                 "--threads 257",
                                 "--depth 3"};
    for (const char* args : cases) {
        int status = -1;
        const std::string out = RunBench(args, &status);
        EXPECT_EQ(status, 1) << args;
        EXPECT_EQ(out, "usage: velmora-bench [depth 1..80] [--hash-bits 8..26] [--threads 1..256]\n") << args;
    }
}

TEST(BenchTool, EngineBenchIsTheToolsDefaultRunWithItsTotalsLast) {
    // Both in one empty working directory (a velmora.ini would change both runs), at the same time.
    char directory[] = "/tmp/velmora-bench-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string in = std::string("cd ") + directory + " && ";
    FILE* toolPipe = popen((in + VELMORA_BUILD_DIR + "/velmora-bench 2>&1").c_str(), "r");
    FILE* enginePipe = popen((in + VELMORA_BINARY + " bench </dev/null 2>&1").c_str(), "r");
    int toolStatus = -1, engineStatus = -1;
    const std::string tool = ReadToEnd(toolPipe, &toolStatus);
    const std::string engine = ReadToEnd(enginePipe, &engineStatus);
    rmdir(directory);
    EXPECT_EQ(toolStatus, 0) << tool;
    EXPECT_EQ(engineStatus, 0) << engine;
    const std::vector<std::string> toolLines = Lines(tool), engineLines = Lines(engine);
    ASSERT_EQ(engineLines.size(), toolLines.size() + 1) << engine;
    // The same positions, depth, moves, scores and nodes, line by line (the times differ).
    for (size_t i = 0; i + 1 < toolLines.size(); i++) {
        EXPECT_EQ(engineLines[i].substr(0, engineLines[i].find(" time ")),
                  toolLines[i].substr(0, toolLines[i].find(" time ")));
    }
    // The totals as the last two lines: the tool's node total, which is the recorded signature.
    std::smatch total;
    const std::string& nodesLine = engineLines[engineLines.size() - 2];
    const std::string& npsLine = engineLines.back();
    ASSERT_TRUE(std::regex_match(nodesLine, total, std::regex("(\\d+) nodes"))) << engine;
    EXPECT_TRUE(std::regex_match(npsLine, std::regex("[1-9]\\d* nps"))) << engine;
    EXPECT_EQ(toolLines.back().rfind("bench: " + total[1].str() + " nodes ", 0), 0u) << tool << engine;
    std::ifstream recorded(std::string(VELMORA_SOURCE_DIR) + "/tests/data/bench.signature");
    std::string signature;
    recorded >> signature;
    EXPECT_EQ(total[1].str(), signature);
}
