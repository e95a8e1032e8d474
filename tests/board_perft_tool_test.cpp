// The perft tool against the reference counts, and its other modes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <string>

// Runs a shell command; returns its standard output and stores the exit status.
static std::string RunCommand(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

static std::string Tool() { return std::string(VELMORA_BUILD_DIR) + "/velmora-perft"; }

// The last line of a text (without its newline).
static std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    const size_t at = t.rfind('\n');
    return at == std::string::npos ? t : t.substr(at + 1);
}

TEST(BoardPerftTool, ReferenceFiles) {
    // Depth caps keep this quick, also under the sanitizers; the full depths are a benchmark run.
    struct Case {
        const char* file;
        int maxDepth;
        const char* summary;
    };
    const Case cases[] = {
        {"perft.epd", 4, "24 passed, 0 failed"},
        {"perftsuite.epd", 5, "615 passed, 0 failed"},
    };
    for (const Case& c : cases) {
        int status = -1;
        const std::string out = RunCommand(Tool() + " --epd " + VELMORA_SOURCE_DIR + "/tests/data/" + c.file +
                                               " --max-depth " + std::to_string(c.maxDepth),
                                           &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(LastLine(out), c.summary) << out;
        EXPECT_EQ(out.find("FAILED"), std::string::npos) << out;
    }
}

TEST(BoardPerftTool, DivideAndSingleRuns) {
    int status = -1;
    std::string out = RunCommand(
        Tool() + " --divide \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\" 3 2>/dev/null", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("e2e4: 600\n"), std::string::npos) << out;
    EXPECT_NE(out.find("g1f3: 440\n"), std::string::npos) << out;
    EXPECT_EQ(LastLine(out), "8902");
    // Promotions are named with their piece letter.
    out = RunCommand(Tool() + " --divide \"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1\" 1 2>/dev/null", &status);
    EXPECT_NE(out.find("b7b8q: 1\nb7b8n: 1\nb7b8r: 1\nb7b8b: 1\n"), std::string::npos) << out;
    EXPECT_EQ(LastLine(out), "9");
    // A refused FEN and a mismatching count give a non-zero status.
    out = RunCommand(Tool() + " \"8/8/8/8/8/8/8/8 w - - 0 1\" 2 2>/dev/null", &status);
    EXPECT_NE(status, 0) << out;
    const std::string epd = testing::TempDir() + "/board_wrong.epd";
    FILE* f = fopen(epd.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("# a wrong count\n\n4k3/8/8/8/8/8/8/4K2R w K - 0 1 ;D1 15 ;D2 67\n", f);
    fclose(f);
    out = RunCommand(Tool() + " --epd " + epd, &status);
    EXPECT_NE(status, 0) << out;
    EXPECT_EQ(LastLine(out), "1 passed, 1 failed") << out;
}
