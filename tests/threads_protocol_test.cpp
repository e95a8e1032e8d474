// Search threads through the binary: the settings of both protocols and the configuration file, their
// bounds, and short threaded sessions (searches, a ponder hit and miss, analysis) that end cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine_process.h"

namespace {

// The rest of the next line of e that starts with prefix (empty when none comes in time).
std::string NextLine(EngineProcess& e, const std::string& prefix, int timeoutMs = DefaultWaitMs) {
    if (e.matched > 0 && e.output[e.matched - 1] == '\n') e.matched--;
    if (!WaitFor(e, "\n" + prefix, timeoutMs)) return "";
    const size_t start = e.matched;
    if (!WaitFor(e, "\n", timeoutMs)) return "";
    return e.output.substr(start, e.matched - 1 - start);
}

// The words of the last xboard thinking line in text after its four numbers ("e2-e4", "e7-e5", ...).
std::vector<std::string> LastThinkingMoves(const std::string& text) {
    std::vector<std::string> moves;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        long numbers[4];
        if (!(words >> numbers[0] >> numbers[1] >> numbers[2] >> numbers[3])) continue;
        moves.clear();
        for (std::string w; words >> w;) moves.push_back(w);
    }
    return moves;
}

// "e7-e5" or " d5xe4 " as the coordinate move "e7e5", "d5e4".
std::string Coordinates(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '-' && c != 'x' && c != ' ') out += c;
    return out;
}

TEST(ThreadSettings, CoresOutsideTheRangeIsRefusedAndTheCountStays) {
    const EngineRun r = RunEngine({"xboard", "protover 2", "cores 3", "cores 0", "cores -3", "cores 100000", "cores x",
                                   "cores", "cores 256", "cores 257", "ping 1", "quit"});
    EXPECT_EQ(r.status, 0);
    const std::string expected =
        "Error (cores must be 1 to 256; it stays 3): cores 0\n"
        "Error (cores must be 1 to 256; it stays 3): cores -3\n"
        "Error (cores must be 1 to 256; it stays 3): cores 100000\n"
        "Error (cores must be 1 to 256; it stays 3): cores x\n"
        "Error (cores must be 1 to 256; it stays 3): cores \n"
        "Error (cores must be 1 to 256; it stays 256): cores 257\n"
        "pong 1\n";
    const size_t at = r.output.find("Error (cores");
    ASSERT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.substr(at, r.output.find("pong 1\n") + 7 - at), expected);
}

// The file's key sets the count (and "cores" then leaves it); a value outside the range is refused.
TEST(ThreadSettings, ConfigurationKeySetsTheCount) {
    struct Case {
        const char* ini;
        const char* line;
    } cases[] = {
        {"*threads 3\n", "[velmora] threads = 3\n"},
        {"*threads 0\n", "[velmora] threads 0 is out of range 1..256; it stays 1\n"},
        {"*threads 300\n", "[velmora] threads 300 is out of range 1..256; it stays 1\n"},
    };
    for (const Case& c : cases) {
        const EngineRun r = RunEngine({"xboard", "protover 2", "new", "cores 1", "quit"}, {}, c.ini);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.output.find(c.line), std::string::npos) << c.ini << r.output;
        EXPECT_EQ(r.output.find("Error"), std::string::npos) << c.ini << r.output;
    }
}

// The threads of process pid (0 when its status cannot be read).
int ThreadsOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return 0;
}

// True once process pid has count threads, within the wait (a joined thread may linger a moment).
bool ReachesThreads(pid_t pid, int count) {
    for (int waited = 0; waited < DefaultWaitMs; waited += 10) {
        if (ThreadsOf(pid) == count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The dialog's Threads: the pool grows at once, xboard's "cores" (before and after "new") and the file's key
// then leave it, bad values get one line and change nothing, the dialog shows it, and a search sums the nodes
// of every thread ("N nodes" beyond the main thread's own interior and leaf counts).
TEST(ThreadSettings, DialogThreadsOutweighCoresAndTheFile) {
    for (const char* threadsKey : {"", "*threads 2\n"}) {
        SCOPED_TRACE(threadsKey);
        EngineProcess e = StartEngine({}, std::string(threadsKey) + "*show_hash_stats 1\n");
        for (const char* line : {"xboard", "protover 2", "ping 1"}) Send(e, line);
        ASSERT_TRUE(WaitFor(e, "pong 1\n")) << e.output;
        const int base = ThreadsOf(e.pid);
        ASSERT_GT(base, 0);
        for (const char* line : {"option Threads=4", "ping 2"}) Send(e, line);
        ASSERT_TRUE(WaitFor(e, "pong 2\n")) << e.output;
        EXPECT_TRUE(ReachesThreads(e.pid, base + 3)) << ThreadsOf(e.pid);
        const size_t from = e.matched;
        for (const char* line :
             {"cores 1", "new", "cores 2", "option Threads=0", "option Threads=257", "option Threads=two", "ping 3"})
            Send(e, line);
        ASSERT_TRUE(WaitFor(e, "pong 3\n")) << e.output;
        EXPECT_TRUE(ReachesThreads(e.pid, base + 3)) << ThreadsOf(e.pid);
        const std::string said = e.output.substr(from);
        EXPECT_EQ(said.find("[velmora] threads = 2\n") != std::string::npos, threadsKey[0] != 0) << said;
        const size_t error = said.find("Error");
        ASSERT_NE(error, std::string::npos) << said;
        EXPECT_EQ(said.substr(error, said.find("pong 3") - error),
                  "Error (out of range 1..256): option Threads=0\n"
                  "Error (out of range 1..256): option Threads=257\n"
                  "Error (not a number): option Threads=two\n");
        Send(e, "protover 2");
        EXPECT_TRUE(WaitFor(e, "feature option=\"Threads -spin 4 1 256\"\n")) << e.output;
        for (const char* line : {"post", "sd 7", "go"}) Send(e, line);
        ASSERT_TRUE(WaitFor(e, " nodes (int:")) << e.output;
        const size_t line = e.output.rfind('\n', e.matched) + 1;
        unsigned long nodes = 0, interior = 0, leaf = 0;
        ASSERT_EQ(sscanf(e.output.c_str() + line, "%lu nodes (int:%lu, leaf:%lu", &nodes, &interior, &leaf), 3)
            << e.output.substr(line);
        EXPECT_GT(nodes, interior + leaf) << e.output.substr(line);
        EXPECT_NE(NextLine(e, "move "), "") << e.output;
        Send(e, "quit");
        EXPECT_EQ(WaitExit(e), 0);
        StopEngine(e);
    }
}

// A threaded xboard game: moves whose last thinking line is the move played, a ponder hit and a ponder
// miss, then analysis that "exit" ends; the engine ends with status 0 (a sanitizer report would change it).
TEST(ThreadedSession, Xboard) {
    EngineProcess e = StartEngine();
    for (const char* line : {"xboard", "protover 2", "new", "cores 4", "post", "hard", "st 1", "e2e4"}) Send(e, line);
    const size_t first = e.output.size();
    std::string move = NextLine(e, "move ");
    ASSERT_NE(move, "") << e.output;
    std::vector<std::string> line = LastThinkingMoves(e.output.substr(first, e.matched - first));
    ASSERT_GE(line.size(), 2u) << e.output;
    EXPECT_EQ(Coordinates(line[0]), Coordinates(move));
    // The predicted reply: the ponder search goes on as the engine's own.
    size_t from = e.matched;
    Send(e, Coordinates(line[1]));
    move = NextLine(e, "move ");
    ASSERT_NE(move, "") << e.output.substr(from);
    line = LastThinkingMoves(e.output.substr(from, e.matched - from));
    ASSERT_GE(line.size(), 2u) << e.output.substr(from);
    EXPECT_EQ(Coordinates(line[0]), Coordinates(move));
    // Another reply than the predicted one.
    from = e.matched;
    Send(e, Coordinates(line[1]) == "h2h3" ? "a2a3" : "h2h3");
    ASSERT_NE(NextLine(e, "move "), "") << e.output.substr(from);
    // Analysis of the position, ended by "exit".
    for (const char* command : {"force", "analyze"}) Send(e, command);
    from = e.matched;
    ASSERT_TRUE(WaitFor(e, "\n 5 ")) << e.output.substr(from);
    Send(e, "exit");
    Send(e, "ping 9");
    EXPECT_TRUE(WaitFor(e, "pong 9\n"));
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

// A threaded UCI session: a search whose last line's first move is the best move, a ponder hit and a
// ponder miss ("stop"), an infinite search ended by "stop" and one ended by "quit".
TEST(ThreadedSession, Uci) {
    EngineProcess e = StartEngine({"-seed", "7"});
    for (const char* line : {"uci", "setoption name Threads value 4", "position startpos", "go depth 7"}) Send(e, line);
    const std::string best = NextLine(e, "bestmove ");
    ASSERT_NE(best, "") << e.output;
    const size_t pv = e.output.rfind(" pv ", e.matched);
    ASSERT_NE(pv, std::string::npos) << e.output;
    EXPECT_EQ(e.output.substr(pv + 4, 4), best.substr(0, 4)) << e.output;
    for (const char* last : {"ponderhit", "stop"}) {
        SCOPED_TRACE(last);
        Send(e, "position startpos moves e2e4 e7e5");
        Send(e, "go ponder wtime 3000 btime 3000");
        WaitFor(e, "no such text", 300);
        Send(e, last);
        EXPECT_NE(NextLine(e, "bestmove "), "");
    }
    Send(e, "go infinite");
    WaitFor(e, "no such text", 300);
    Send(e, "stop");
    EXPECT_NE(NextLine(e, "bestmove "), "");
    Send(e, "go infinite");
    WaitFor(e, "no such text", 300);
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

// Several lines with several threads: the main thread's root searches the lines, each depth prints them
// together with distinct first moves, and the best move is line 1's.
TEST(ThreadedSession, MultiPv) {
    EngineProcess e = StartEngine({"-seed", "7"});
    for (const char* line : {"uci", "setoption name Threads value 4", "setoption name MultiPV value 3",
                             "position startpos moves e2e4", "go depth 5"})
        Send(e, line);
    const std::string best = NextLine(e, "bestmove ");
    ASSERT_NE(best, "") << e.output;
    std::istringstream out(e.output);
    int blocks = 0;
    std::vector<std::string> firsts;
    std::string lastFirst;
    for (std::string line; std::getline(out, line);) {
        const size_t number = line.find(" multipv ");
        if (line.rfind("info depth ", 0) != 0 || number == std::string::npos) continue;
        const int n = std::stoi(line.substr(number + 9));
        const std::string first = line.substr(line.find(" pv ") + 4, 4);
        if (n == 1) firsts.clear(), lastFirst = first;
        EXPECT_EQ(static_cast<int>(firsts.size()) + 1, n) << line;
        for (const std::string& f : firsts) EXPECT_NE(f, first) << line;
        firsts.push_back(first);
        if (n == 3) blocks++;
    }
    EXPECT_EQ(blocks, 5) << e.output;
    EXPECT_EQ(best.substr(0, 4), lastFirst) << e.output;
    // Analysis in xboard with four threads and three lines ends cleanly.
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
    EngineProcess x = StartEngine();
    for (const char* line : {"xboard", "protover 2", "new", "cores 4", "option MultiPV=3", "force", "post", "analyze"})
        Send(x, line);
    ASSERT_TRUE(WaitFor(x, "\n 5 ")) << x.output;
    Send(x, "exit");
    Send(x, "ping 9");
    EXPECT_TRUE(WaitFor(x, "pong 9\n"));
    EXPECT_EQ(x.output.find("Error"), std::string::npos) << x.output;
    Send(x, "quit");
    EXPECT_EQ(WaitExit(x), 0);
    StopEngine(x);
}

}   // namespace
