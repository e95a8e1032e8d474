// ResetEngineState: after any session, the engine in this process behaves as a freshly started one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine_process.h"
#include "frontend/input.h"
#include "frontend/reset.h"
#include "frontend/startup.h"
#include "search/ttable.h"

// Runs the entry point in this process with the given arguments and input, in a private working
// directory holding velmora.ini when ini is not empty; returns everything it printed.
static std::string RunInProcess(const std::vector<std::string>& args, const std::string& input,
                                const std::string& ini) {
    char directory[] = "/tmp/velmora-reset-XXXXXX";
    EXPECT_NE(mkdtemp(directory), nullptr);
    char start[4096];
    EXPECT_NE(getcwd(start, sizeof start), nullptr);
    EXPECT_EQ(chdir(directory), 0);
    if (!ini.empty()) {
        FILE* f = fopen("velmora.ini", "w");
        fputs(ini.c_str(), f);
        fclose(f);
    }
    FILE* stream = tmpfile();
    fwrite(input.data(), 1, input.size(), stream);
    rewind(stream);
    inputStream = stream;

    std::vector<std::string> words = args;
    words.insert(words.begin(), "velmora");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    EngineMain(static_cast<int>(words.size()), argv.data());
    std::string out = testing::internal::GetCapturedStdout();

    inputStream = stdin;
    fclose(stream);
    unlink("velmora.ini");
    EXPECT_EQ(chdir(start), 0);
    rmdir(directory);
    return out;
}

// Joins lines into input text.
static std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// A session that leaves a mark on nearly every piece of process-wide state: configuration values and
// switches, the set-up marker and the edit flag, relay and display modes, the endgame switch and the
// evaluation tables scaled for both colours, the table size and keep method, history, analysis and a pending move-now.
static const char* const dirtyIni =
    "*pawn_value 100\n*use_resign 1\n*resign_score 999\n*resign_count 2\n*use_draw_offer 1\n"
    "*use_bookthinker 1\n*castling_incentive 0\n*Use_New 0\n*Use_Deep 1\n*use_hashsize 3\n"
    "*time_adjust 70\n*show_hash_stats 1\n*use_insuf_draw 1\n*rook_value_endgame 700\n";
static const std::vector<std::string> dirtyInput = {"xboard",     "ics freechess.org",
                                                    "nopost",     "new",
                                                    "force",      "a2a3",
                                                    "edit",       "#",
                                                    "Ke1",        "Ra1",
                                                    "c",          "Ke8",
                                                    ".",          "analyze",
                                                    "exit",       "sd 2",
                                                    "go",         "new",
                                                    "e2e4",       "d2d4",
                                                    "memory 100", "draw",
                                                    "new",        "go",
                                                    "new",        "?"};

// What the check session shows: the table lines, the board with its evaluation sums and key after each
// engine move, the colours, take-backs, the counters.
static const std::vector<std::string> checkInput = {"xboard", "nopost", "new",   "sd 2", "e2e4",  "d2d4",
                                                    "undo",   "remove", "white", "go",   "ping 3"};

TEST(Reset, AfterAnySessionTheEngineBehavesAsAFreshProcess) {
    RunInProcess({"-hash-6"}, Lines(dirtyInput), dirtyIni);
    ResetEngineState();
    EXPECT_EQ(ttTable, nullptr);
    EXPECT_EQ(inputStream, stdin);

    const std::string inProcess = RunInProcess({"-seed", "5"}, Lines(checkInput), "");
    EngineRun fresh = RunEngine(checkInput, {"-seed", "5"});
    ASSERT_EQ(fresh.status, 0);
    ASSERT_NE(fresh.output.find("move "), std::string::npos);
    EXPECT_EQ(inProcess, fresh.output);
}
