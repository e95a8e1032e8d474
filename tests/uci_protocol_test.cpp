// The UCI protocol as a UCI client sees it: the engine binary driven line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_process.h"

namespace {

const char* const Handshake =
    "\n"
    "id name Velmora 1.23wb KX\n"
    "id author Q.Dorvane\n"
    "option name Hash type spin default 10 min 1 max 40960\n"
    "option name Clear Hash type button\n"
    "option name Threads type spin default 1 min 1 max 256\n"
    "option name MultiPV type spin default 1 min 1 max 256\n"
    "option name Ponder type check default false\n"
    "option name Move Overhead type spin default 30 min 0 max 5000\n"
    "option name UCI_AnalyseMode type check default false\n"
    "option name UCI_LimitStrength type check default false\n"
    "option name UCI_Elo type spin default 1750 min 800 max 1750\n"
    "option name Skill Level type spin default 20 min 0 max 20\n"
    "uciok\n";

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits for a line that begins with prefix and returns it without its line end ("" on a timeout).
std::string WaitLine(EngineProcess& e, const std::string& prefix, int timeoutMs = DefaultWaitMs) {
    // A line that begins right after the last match still counts as a line start.
    if (e.matched > 0 && e.output[e.matched - 1] == '\n') e.matched--;
    if (!WaitFor(e, "\n" + prefix, timeoutMs)) return "";
    const size_t start = e.matched - prefix.size();
    if (!WaitFor(e, "\n", timeoutMs)) return "";
    return e.output.substr(start, e.matched - 1 - start);
}

// The lines of text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every line after the handshake's first line end is a UCI line (no prompts, diagrams or xboard texts).
void ExpectOnlyUciLines(const std::string& output) {
    const std::string session = AfterBanner(output);
    static const std::regex uciLine("^(id |option |uciok$|readyok$|info |bestmove )");
    for (const std::string& line : Lines(session.substr(session.find('\n') + 1))) {
        EXPECT_TRUE(std::regex_search(line, uciLine)) << "not a UCI line: '" << line << "'";
    }
}

// An engine that has answered "uci" and "isready".
EngineProcess StartUci(const std::vector<std::string>& args = {"-seed", "7"},
                       const std::optional<std::string>& ini = std::nullopt) {
    EngineProcess e = StartEngine(args, ini);
    Send(e, "uci");
    EXPECT_TRUE(WaitFor(e, "uciok\n"));
    Send(e, "isready");
    EXPECT_TRUE(WaitFor(e, "readyok\n"));
    return e;
}

// The text between the last match and the next "readyok" that a fresh "isready" brings.
std::string RepliesBeforeReady(EngineProcess& e) {
    const size_t from = e.matched;
    Send(e, "isready");
    if (!WaitFor(e, "readyok\n")) return "(no readyok)";
    return e.output.substr(from, e.matched - from - strlen("readyok\n"));
}

// The move of a "bestmove" line.
std::string BestMoveOf(const std::string& line) {
    std::istringstream in(line);
    std::string word, move;
    in >> word >> move;
    return move;
}

}   // namespace

TEST(UciHandshake, FirstCommandSelectsUciForTheSession) {
    // Blank lines before "uci" do not count; the prompt is closed by a line end and never printed again.
    EngineRun r = RunEngine({"", "   ", "uci", "isready", "quit"});
    EXPECT_EQ(AfterBanner(r.output), std::string(Handshake) + "readyok\n");
    EXPECT_EQ(r.status, 0);
    // End of input ends the session without the xboard mode's counters.
    EngineRun eof = RunEngine({"uci"});
    EXPECT_EQ(AfterBanner(eof.output), Handshake);
    // "uci" after another command is not a protocol choice: the xboard mode stays.
    EngineRun late = RunEngine({"xboard", "uci", "ping 3"});
    EXPECT_EQ(late.output.find("uciok"), std::string::npos);
    EXPECT_NE(late.output.find("pong 3\n"), std::string::npos);
}

TEST(UciHandshake, OptionsAreCheckedAndAppliedOrRefusedWhole) {
    struct Case {
        const char* line;
        const char* reply;   // "" when the line is taken silently
    };
    const Case cases[] = {
        // A refused value leaves the option's value, which the line names; names are taken in any case.
        {"setoption name Hash value 64", ""},
        {"setoption name hash value 1", ""},
        {"setoption name Hash value 0", "info string Hash: value 0 is out of range 1..40960; it stays 1\n"},
        {"setoption name HASH value 40961", "info string Hash: value 40961 is out of range 1..40960; it stays 1\n"},
        {"setoption name Hash value 12MB", "info string Hash: value '12MB' is not a number; it stays 1\n"},
        {"setoption name Hash", "info string Hash: value '' is not a number; it stays 1\n"},
        {"setoption name Clear Hash", ""},
        {"setoption name clear hash", ""},
        {"setoption name Move Overhead value 0", ""},
        {"setoption name Move Overhead value -1",
         "info string Move Overhead: value -1 is out of range 0..5000; it stays 0\n"},
        {"setoption name move OVERHEAD value 250", ""},
        {"setoption name Move Overhead value 5001",
         "info string Move Overhead: value 5001 is out of range 0..5000; it stays 250\n"},
        // Check values are true or false in any case.
        {"setoption name Ponder value true", ""},
        {"setoption name Ponder value yes",
         "info string Ponder: value 'yes' is neither true nor false; it stays true\n"},
        {"setoption name ponder value FALSE", ""},
        {"setoption name Ponder", "info string Ponder: value '' is neither true nor false; it stays false\n"},
        {"setoption name UCI_AnalyseMode value true", ""},
        {"setoption name UCI_AnalyseMode value 1",
         "info string UCI_AnalyseMode: value '1' is neither true nor false; it stays true\n"},
        {"setoption name uci_analysemode value False", ""},
        {"setoption name UCI_ANALYSEMODE value on",
         "info string UCI_AnalyseMode: value 'on' is neither true nor false; it stays false\n"},
        // The thread count: 1 to 256, taken for the next search.
        {"setoption name Threads value 4", ""},
        {"setoption name threads value 1", ""},
        {"setoption name Threads value 0", "info string Threads: value 0 is out of range 1..256; it stays 1\n"},
        {"setoption name Threads value 257", "info string Threads: value 257 is out of range 1..256; it stays 1\n"},
        {"setoption name Threads value x", "info string Threads: value 'x' is not a number; it stays 1\n"},
        // The strength: a skill level, and a rating that counts while the limit is on.
        {"setoption name Skill Level value 0", ""},
        {"setoption name skill level value 21",
         "info string Skill Level: value 21 is out of range 0..20; it stays 0\n"},
        {"setoption name Skill Level value -1",
         "info string Skill Level: value -1 is out of range 0..20; it stays 0\n"},
        {"setoption name UCI_LimitStrength value true", ""},
        {"setoption name UCI_LimitStrength value 1",
         "info string UCI_LimitStrength: value '1' is neither true nor false; it stays true\n"},
        {"setoption name UCI_Elo value 1200", ""},
        {"setoption name UCI_Elo value 799",
         "info string UCI_Elo: value 799 is out of range 800..1750; it stays 1200\n"},
        {"setoption name uci_elo value 1751",
         "info string UCI_Elo: value 1751 is out of range 800..1750; it stays 1200\n"},
        {"setoption name UCI_Elo value strong", "info string UCI_Elo: value 'strong' is not a number; it stays 1200\n"},
        {"setoption name UCI_LimitStrength value false", ""},
        {"setoption name Skill Level value 20", ""},
        {"setoption name SkillLevel value 3", "info string unknown option 'SkillLevel'\n"},
        // Unknown names, also near misses of known ones.
        {"setoption name Thread value 4", "info string unknown option 'Thread'\n"},
        {"setoption name UCI_AnalyzeMode value true", "info string unknown option 'UCI_AnalyzeMode'\n"},
        {"setoption name MoveOverhead value 10", "info string unknown option 'MoveOverhead'\n"},
        {"setoption value 3", "info string setoption: expected 'name' and an option name\n"},
        {"setoption", "info string setoption: expected 'name' and an option name\n"},
    };
    EngineProcess e = StartUci();
    for (const Case& c : cases) {
        Send(e, c.line);
        EXPECT_EQ(RepliesBeforeReady(e), c.reply) << c.line;
    }
    // A table of 1024 MB (2^25 entries) is set up and searched with.
    Send(e, "setoption name Hash value 1024");
    EXPECT_EQ(RepliesBeforeReady(e), "");
    Send(e, "position startpos moves d2d4 d7d5");
    Send(e, "go depth 5");
    EXPECT_NE(WaitLine(e, "bestmove "), "");
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    ExpectOnlyUciLines(e.output);
    StopEngine(e);
}

TEST(UciHandshake, ConfigurationFileIsReadAndReportedAsInfoStrings) {
    EngineProcess e = StartUci({}, std::string("*pawn_value 100\n*use_resign 1\n"));
    Send(e, "ucinewgame");
    const std::string replies = RepliesBeforeReady(e);
    // Read at the first "isready" and again for the new game; the table's set-up lines are left out.
    EXPECT_NE(e.output.find("info string [velmora] pawn value   = 100\n"), std::string::npos);
    EXPECT_NE(replies.find("info string [velmora] using resign selected\n"), std::string::npos);
    EXPECT_EQ(e.output.find("Choosing default"), std::string::npos);
    // None of the xboard game rules runs: a lost position is searched and answered with a move.
    Send(e, "position fen 7k/8/8/8/8/8/qq6/7K w - - 0 1");
    Send(e, "go depth 3");
    EXPECT_TRUE(std::regex_match(WaitLine(e, "bestmove "), std::regex("bestmove h1g1( ponder .*)?")));
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    ExpectOnlyUciLines(e.output);
    StopEngine(e);
}

TEST(UciPosition, MovesInLongAlgebraicAreApplied) {
    // Each line is refused (one info string) or taken silently; each taken one ends with a move that only the
    // right board allows.
    struct Case {
        const char* line;
        bool taken;
    };
    const Case cases[] = {
        // Castling as the king's move: the rook stands on f1 afterwards.
        {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f8c5 f1e1", true},
        {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f8c5 h1e1", false},
        // Black castles long.
        {"position fen r3k3/8/8/8/8/8/8/4K3 b q - 0 1 moves e8c8 e1e2 d8d2", true},
        // En passant: the captured pawn leaves d5, the capturing one stands on d6.
        {"position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6 c7d6", true},
        {"position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6 d5d4", false},
        // Underpromotion: a knight jumps from a8, in either case of letter.
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8n h7g6 a8b6", true},
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8N h7g6 a8b6", true},
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8q h7g6 a8b6", false},
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8", false},
        // Black promotes while capturing.
        {"position fen 7k/8/8/8/8/8/1p6/R6K b - - 0 1 moves b2a1r h1g2 a1a8", true},
    };
    EngineProcess e = StartUci();
    for (const Case& c : cases) {
        Send(e, c.line);
        const std::string replies = RepliesBeforeReady(e);
        if (c.taken) EXPECT_EQ(replies, "") << c.line;
        else EXPECT_EQ(replies.rfind("info string position: illegal move ", 0), 0u) << c.line << ": " << replies;
    }
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

TEST(UciPosition, RefusedCommandLeavesThePositionAsItWas) {
    // White mates at once with Qf8 in the base position; each refused command must leave exactly it, which
    // the same base sent again then shows.
    const std::string base = "position fen 7k/8/6K1/8/8/8/8/5Q2 w - - 0 1";
    const char* const refused[] = {
        " moves f1f2 h8h7",                       // the same base, a legal move then an illegal one
        " moves f1f2 h8g8 f2f1 g8h8 f1f8 h8h7",   // moves after the mate
        " moves f1f2 zz",                         // malformed
    };
    EngineProcess e = StartUci();
    for (const char* tail : refused) {
        Send(e, base);
        Send(e, base + tail);
        EXPECT_EQ(RepliesBeforeReady(e).rfind("info string position: ", 0), 0u) << tail;
        Send(e, base);
        Send(e, "go depth 2");
        EXPECT_EQ(WaitLine(e, "bestmove "), "bestmove f1f8") << tail;
    }
    // Another base that fails after its FEN was read.
    Send(e, base);
    Send(e, "position startpos moves e2e4 e7e5 e1e3");
    EXPECT_EQ(RepliesBeforeReady(e), "info string position: illegal move e1e3; the position is unchanged\n");
    Send(e, base);
    Send(e, "go depth 2");
    EXPECT_EQ(WaitLine(e, "bestmove "), "bestmove f1f8");
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

TEST(UciPosition, GoAfterARefusedPositionSearchesNothing) {
    struct Case {
        const char* line;
        const char* reason;   // as "go" names it
    };
    const Case cases[] = {
        {"position startpos moves e2e4 e7e5 e1e3", "illegal move e1e3"},
        {"position startpos moves e2e4 e7e9", "malformed move 'e7e9'"},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "bad FEN (black has 0 kings)"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - e6 0 1",
         "bad FEN (en-passant square e6 without the pawn that passed over it)"},
        {"position startpos e2e4", "unexpected 'e2e4' after startpos"},
        {"position fen", "'fen' without a FEN"},
        {"position", "expected 'startpos' or 'fen'"},
    };
    EngineProcess e = StartUci();
    for (const Case& c : cases) {
        Send(e, "position fen 7k/8/6K1/8/8/8/8/5Q2 w - - 0 1");
        Send(e, c.line);
        RepliesBeforeReady(e);
        Send(e, "go depth 3");
        const std::string expected =
            std::string("info string go: nothing searched, the last position was refused: ") + c.reason + "\n";
        EXPECT_EQ(RepliesBeforeReady(e), expected + "bestmove 0000\n") << c.line;
    }
    // "go infinite" still waits for "stop"; an accepted position is searched again.
    Send(e, "go infinite");
    Send(e, "isready");
    ASSERT_TRUE(WaitFor(e, "readyok\n"));
    EXPECT_EQ(e.output.find("bestmove", e.matched), std::string::npos);
    Send(e, "stop");
    EXPECT_EQ(WaitLine(e, "bestmove "), "bestmove 0000");
    Send(e, "position fen 7k/8/6K1/8/8/8/8/5Q2 w - - 0 1");
    Send(e, "go depth 2");
    EXPECT_EQ(WaitLine(e, "bestmove "), "bestmove f1f8");
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    ExpectOnlyUciLines(e.output);
    StopEngine(e);
}

TEST(UciPosition, HarmlessFenPartsAreDroppedAndNamed) {
    struct Case {
        const char* fen;
        const char* replies;
        const char* best;   // a pattern: the move shows that the part was dropped and the rest taken
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w KQ - 0 1",
         "info string position: FEN castling right 'K' dropped: no king and rook on their squares\n",
         "[a-h][1-8][a-h][1-8]"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         "info string position: FEN en-passant square 'e3' dropped: no pawn can capture on it\n",
         "[a-h]7[a-h][56]|[bg]8[a-h]6"},
        {"7k/8/6K1/8/8/8/8/5Q2 w - - - -",
         "info string position: FEN halfmove clock '-' dropped: not a number\n"
         "info string position: FEN fullmove number '-' dropped: not a number\n",
         "f1f8"},
        {"7k/8/6K1/8/8/8/8/5Q2 w - -", "", "f1f8"},
    };
    EngineProcess e = StartUci();
    for (const Case& c : cases) {
        Send(e, std::string("position fen ") + c.fen);
        EXPECT_EQ(RepliesBeforeReady(e), c.replies) << c.fen;
        Send(e, "go depth 2");
        const std::string best = WaitLine(e, "bestmove ");
        EXPECT_TRUE(std::regex_match(BestMoveOf(best), std::regex(c.best))) << c.fen << ": " << best;
    }
    // The dropped right is gone, the other one stays.
    Send(e, "position fen 4k3/8/8/8/8/8/8/R3K3 w KQ - 0 1 moves e1g1");
    EXPECT_EQ(RepliesBeforeReady(e), "info string position: illegal move e1g1; the position is unchanged\n");
    Send(e, "position fen 4k3/8/8/8/8/8/8/R3K3 w KQ - 0 1 moves e1c1 e8e7 d1d7");
    EXPECT_EQ(RepliesBeforeReady(e),
              "info string position: FEN castling right 'K' dropped: no king and rook on their squares\n");
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    ExpectOnlyUciLines(e.output);
    StopEngine(e);
}

TEST(UciSearch, EachGoFormAnswersWithALegalBestMove) {
    struct Case {
        const char* position;
        const char* go;
        const char* best;      // a pattern of the best move
        const char* infos;     // a pattern the info lines must contain ("" for none)
        const char* without;   // a pattern they must not contain ("" for none)
        long long atLeastMs;   // the search takes at least this long
    };
    const char* const anyMove = "[a-h][1-8][a-h][1-8][qrbn]?";
    const Case cases[] = {
        {"position startpos", "go wtime 3000 btime 3000 winc 100 binc 100", anyMove, "info depth 1 ", "", 0},
        {"position startpos moves e2e4", "go wtime 3000 btime 2000 movestogo 5", anyMove, "info depth 1 ", "", 0},
        {"position startpos", "go movetime 200", anyMove, "", "", 150},
        {"position startpos", "go depth 4", anyMove, "\\ninfo depth 4 ", "info depth 5 ", 0},
        {"position startpos", "go nodes 3000", anyMove, "", "", 0},
        {"position fen 6k1/5ppp/8/8/8/8/5PPP/1R4K1 w - - 0 1", "go mate 1", "b1b8", " score mate 1 ", "", 0},
        {"position fen k7/8/2K5/8/8/8/8/7R w - - 0 1", "go mate 2", "c6[bc][67]", " score mate 2 ", "", 0},
        {"position startpos", "go depth 3 searchmoves a2a3 h2h4", "a2a3|h2h4", " pv (a2a3|h2h4)", " pv [b-g]", 0},
        // Castling and an underpromotion as UCI writes them, in the best move and the variation.
        {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1", "go depth 2 searchmoves e1g1", "e1g1", " pv e1g1", "", 0},
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1", "go depth 2 searchmoves a7a8n", "a7a8n", " pv a7a8n", "", 0},
        // Mated and stalemated: a depth-0 line and the null move, no result line (UCI has none).
        {"position startpos moves f2f3 e7e5 g2g4 d8h4", "go depth 3", "0000", "info depth 0 score mate 0\\n",
         "(1-0|0-1|1/2-1/2|mates)", 0},
        {"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go wtime 1000 btime 1000", "0000",
         "info depth 0 score cp 0\\n", "(1/2-1/2|draw)", 0},
    };
    EngineProcess e = StartUci();
    for (const Case& c : cases) {
        Send(e, c.position);
        const long long start = NowMs();
        Send(e, c.go);
        const size_t from = e.matched;
        const std::string best = WaitLine(e, "bestmove ");
        const long long elapsed = NowMs() - start;
        ASSERT_NE(best, "") << c.go;
        const std::string infos = e.output.substr(from, e.matched - from);
        EXPECT_TRUE(std::regex_match(BestMoveOf(best), std::regex(c.best))) << c.go << ": " << best;
        if (*c.infos) {
            EXPECT_TRUE(std::regex_search(infos, std::regex(c.infos))) << c.go << ": " << infos;
        }
        if (*c.without) {
            EXPECT_FALSE(std::regex_search(infos, std::regex(c.without))) << c.go << ": " << infos;
        }
        EXPECT_GE(elapsed, c.atLeastMs) << c.go;
    }
    // "go nodes N" stops at the node limit (the capture searches below the last node looked at finish).
    Send(e, "position startpos moves g1f3");
    Send(e, "go nodes 2000");
    const size_t from = e.matched;
    WaitLine(e, "bestmove ");
    const std::string infos = e.output.substr(from, e.matched - from);
    const std::regex nodes(" nodes (\\d+) ");
    for (auto it = std::sregex_iterator(infos.begin(), infos.end(), nodes); it != std::sregex_iterator(); ++it) {
        EXPECT_LE(std::stoul((*it)[1]), 2200u);
    }
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    ExpectOnlyUciLines(e.output);
    StopEngine(e);
}

TEST(UciSearch, InfoLinesCarryScoreNodesTimeAndPrincipalVariation) {
    EngineProcess e = StartUci();
    Send(e, "position fen k7/8/2K5/8/8/8/8/7R w - - 0 1");
    Send(e, "go depth 4");
    const size_t from = e.matched;
    EXPECT_NE(WaitLine(e, "bestmove "), "");
    const std::regex info(
        "info depth (\\d+) seldepth \\d+ score (cp -?\\d+|mate -?\\d+)( lowerbound| upperbound)? nodes \\d+ nps \\d+ "
        "time \\d+ hashfull \\d+ pv( [a-h][1-8][a-h][1-8][qrbn]?)+");
    std::string last;
    for (const std::string& line : Lines(e.output.substr(from))) {
        if (line.rfind("info ", 0) != 0) continue;
        EXPECT_TRUE(std::regex_match(line, info)) << line;
        last = line;
    }
    // Mate in two moves (three plies): "mate 2", with the whole mating line as the variation.
    EXPECT_TRUE(std::regex_search(last, std::regex(" score mate 2 .* pv c6[bc][67] a8[ab][78] h1[ah][18]$"))) << last;
    // The side to be mated sees a negative count: mated in one move after its only move.
    Send(e, "position fen k7/8/1K6/8/8/8/8/7R b - - 0 1");
    Send(e, "go depth 3");
    const size_t mated = e.matched;
    EXPECT_EQ(WaitLine(e, "bestmove "), "bestmove a8b8 ponder h1h8");
    EXPECT_NE(e.output.find(" score mate -1 ", mated), std::string::npos) << e.output.substr(mated);
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

TEST(UciSearch, StopIsReadyAndQuitAreHeardDuringTheSearch) {
    EngineProcess e = StartUci();
    Send(e, "position startpos");
    Send(e, "go infinite");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // "isready" is answered while the search goes on; no best move comes until "stop".
    Send(e, "isready");
    EXPECT_TRUE(WaitFor(e, "readyok\n", 2000));
    EXPECT_EQ(e.output.find("bestmove", e.matched), std::string::npos);
    // Other lines wait for the search's end, then run in order.
    Send(e, "position startpos moves e2e4");
    Send(e, "go depth 1");
    const long long start = NowMs();
    Send(e, "stop");
    const std::string first = WaitLine(e, "bestmove ", 2000);
    EXPECT_LT(NowMs() - start, 2000) << "stop is answered at once (the goal is 10 ms; the bound is generous)";
    EXPECT_NE(first, "");
    const std::string second = WaitLine(e, "bestmove ");
    EXPECT_TRUE(std::regex_match(BestMoveOf(second), std::regex("[a-h]7[a-h][56]|[bg]8[a-h]6")))
        << "Black's reply: " << second;
    // An infinite search that ends by itself (a mate in one) still waits for "stop".
    Send(e, "position fen 7k/8/6K1/8/8/8/8/5Q2 w - - 0 1");
    Send(e, "go infinite");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Send(e, "isready");
    EXPECT_TRUE(WaitFor(e, "readyok\n"));
    EXPECT_EQ(e.output.find("bestmove", e.matched), std::string::npos);
    Send(e, "stop");
    EXPECT_EQ(WaitLine(e, "bestmove "), "bestmove f1f8");
    // Past the lines kept for later, further ones are named and dropped, and "stop" is still heard.
    Send(e, "go infinite");
    for (int i = 0; i < 70; i++) Send(e, "debug off");
    Send(e, "stop");
    EXPECT_NE(WaitLine(e, "bestmove ", 5000), "");
    EXPECT_NE(e.output.find("info string more than 64 lines during the search: 'debug' ignored\n"), std::string::npos);
    // A timed search hears "stop" too; "quit" ends the process during a search.
    Send(e, "go wtime 600000 btime 600000");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Send(e, "stop");
    EXPECT_NE(WaitLine(e, "bestmove ", 2000), "");
    Send(e, "go infinite");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const size_t quitAt = e.output.size();
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e, 2000), 0);
    EXPECT_NE(e.output.find("\nbestmove ", quitAt > 0 ? quitAt - 1 : 0), std::string::npos)
        << "quit answers the search";
    ExpectOnlyUciLines(e.output);
    StopEngine(e);
}

namespace {

// The answers of a session in order: "bestmove" for each best move (the move left out), "readyok".
std::vector<std::string> Answers(const std::string& output) {
    std::vector<std::string> answers;
    for (const std::string& line : Lines(AfterBanner(output))) {
        if (line.rfind("bestmove ", 0) == 0) answers.push_back("bestmove");
        if (line == "readyok") answers.push_back(line);
    }
    return answers;
}

}   // namespace

TEST(UciSearch, LinesAreAnsweredInOrderAndTheEndOfInputStopsTheSearch) {
    // "isready" behind waiting lines waits for them; "stop" behind it still acts at once.
    EngineProcess e = StartUci();
    Send(e, "position startpos");
    Send(e, "go infinite");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const size_t from = e.output.size();
    SendRaw(e, "position startpos moves e2e4\ngo depth 1\nisready\nstop\n");
    ASSERT_TRUE(WaitFor(e, "readyok\n", 5000)) << e.output.substr(from);
    const std::vector<std::string> inOrder = {"bestmove", "bestmove", "readyok"};
    EXPECT_EQ(Answers(e.output.substr(from)), inOrder) << e.output.substr(from);
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
    // Piped sessions: "quit" or the end of input during a search stops it with its best move; the lines
    // waiting behind the search run after it (their searches stopped at once), then the process ends.
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> answers;
    };
    const Case cases[] = {
        {{"uci", "position startpos", "go depth 5", "quit"}, {"bestmove"}},
        {{"uci", "position startpos", "go infinite"}, {"bestmove"}},
        {{"uci", "position startpos", "go depth 60"}, {"bestmove"}},
        {{"uci", "position startpos", "go ponder wtime 600000 btime 600000"}, {"bestmove"}},
        {{"uci", "position startpos", "go depth 60", "position startpos moves e2e4", "go depth 60", "isready"},
         {"bestmove", "bestmove", "readyok"}},
        {{"uci", "position startpos", "go depth 60", "isready", "quit"}, {"readyok", "bestmove"}},
    };
    for (const Case& c : cases) {
        const EngineRun r = RunEngine(c.lines, {"-seed", "7"}, std::nullopt, 5000);
        EXPECT_EQ(r.status, 0) << c.lines[2] << ": " << r.output;
        EXPECT_EQ(Answers(r.output), c.answers) << c.lines[2] << ": " << r.output;
        ExpectOnlyUciLines(r.output);
    }
}

TEST(UciSearch, PonderThenPonderhitOrStop) {
    EngineProcess e = StartUci();
    // Ponder then stop: the best move of the ponder search.
    Send(e, "position startpos moves e2e4 e7e5");
    Send(e, "go ponder wtime 60000 btime 60000");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(e.output.find("bestmove", e.matched), std::string::npos) << "a ponder search waits for the opponent";
    Send(e, "stop");
    EXPECT_NE(WaitLine(e, "bestmove ", 2000), "");
    // Ponder then ponderhit after a ponder longer than the budget (2000 / 40 ms): the move comes at once.
    Send(e, "position startpos moves e2e4 e7e5 g1f3");
    Send(e, "go ponder wtime 2000 btime 2000");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(e.output.find("bestmove", e.matched), std::string::npos);
    long long start = NowMs();
    Send(e, "ponderhit");
    EXPECT_NE(WaitLine(e, "bestmove ", 2000), "");
    EXPECT_LT(NowMs() - start, 2000);
    // Ponderhit early in a ponder search with a long clock: the search goes on as a timed one, then moves.
    Send(e, "go ponder wtime 4000 btime 4000 movestogo 4");
    Send(e, "ponderhit");
    start = NowMs();
    EXPECT_NE(WaitLine(e, "bestmove ", 10000), "");
    EXPECT_GE(NowMs() - start, 200) << "a budget of about a second is used after the ponderhit";
    // With nothing to search, the ponder search still waits for its ponderhit.
    Send(e, "position startpos moves f2f3 e7e5 g2g4 d8h4");
    Send(e, "go ponder");
    Send(e, "isready");
    EXPECT_TRUE(WaitFor(e, "readyok\n"));
    EXPECT_EQ(e.output.find("bestmove", e.matched), std::string::npos);
    Send(e, "ponderhit");
    EXPECT_EQ(WaitLine(e, "bestmove "), "bestmove 0000");
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    ExpectOnlyUciLines(e.output);
    StopEngine(e);
}

namespace {

// The second number that line catches in the first matching line of each depth (the first number).
std::map<int, long> FirstByDepth(const std::string& output, const std::regex& line) {
    std::map<int, long> values;
    for (const std::string& l : Lines(output)) {
        std::smatch m;
        if (std::regex_search(l, m, line)) values.emplace(std::stoi(m[1]), std::stol(m[2]));
    }
    return values;
}

// Nodes of the first thinking line of each depth, from xboard thinking lines or UCI info lines.
std::map<int, long> FirstNodesByDepth(const std::string& output, bool uci) {
    return FirstByDepth(output,
                        std::regex(uci ? "^info depth (\\d+) .* nodes (\\d+) " : "^ *(\\d+) -?\\d+ \\d+ (\\d+) "));
}

// Scores of the first thinking line of each depth: UCI centipawns, or the xboard score in the engine's units.
std::map<int, long> FirstScoresByDepth(const std::string& output, bool uci) {
    return FirstByDepth(output,
                        std::regex(uci ? "^info depth (\\d+) .* score cp (-?\\d+) " : "^ *(\\d+) (-?\\d+) \\d+ \\d+ "));
}

// The xboard and the UCI output of the same search (depth limit, seed) from a FEN.
std::pair<std::string, std::string> SearchBothWays(const char* fen, int depth) {
    EngineProcess x = StartEngine({"-seed", "11"});
    for (const std::string& line :
         {std::string("xboard"), std::string("new"), std::string("force"), std::string("post"),
          std::string("setboard ") + fen, "sd " + std::to_string(depth), std::string("go")})
        Send(x, line);
    EXPECT_TRUE(WaitFor(x, "\nmove "));
    Send(x, "quit");
    WaitExit(x);
    EngineProcess u = StartEngine({"-seed", "11"});
    Send(u, "uci");
    Send(u, std::string("position fen ") + fen);
    Send(u, "go depth " + std::to_string(depth));
    EXPECT_NE(WaitLine(u, "bestmove "), "");
    Send(u, "quit");
    WaitExit(u);
    std::pair<std::string, std::string> outputs(x.output, u.output);
    StopEngine(x);
    StopEngine(u);
    return outputs;
}

}   // namespace

TEST(UciSearch, GoDepthSearchesTheTreeOfXboardSd) {
    struct Case {
        const char* fen;     // "" for the start position
        const char* moves;   // blank-separated
        int depth;
    };
    const Case cases[] = {
        {"", "", 5},
        {"", "e2e4 e7e5 g1f3", 5},
        {"r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 0 1", "", 4},
        {"8/5k2/3p4/1p1Pp2p/pP2Pp1P/P4P1K/8/8 b - - 0 1", "f7g6", 7},
    };
    for (const Case& c : cases) {
        std::vector<std::string> xboard = {"xboard", "new", "force"};
        if (*c.fen) xboard.push_back(std::string("setboard ") + c.fen);
        std::istringstream moves(c.moves);
        for (std::string m; moves >> m;) xboard.push_back(m);
        xboard.push_back("sd " + std::to_string(c.depth));
        xboard.push_back("go");
        EngineProcess x = StartEngine({"-seed", "11"});
        for (const std::string& line : xboard) Send(x, line);
        EXPECT_TRUE(WaitFor(x, "\nmove "));
        Send(x, "quit");
        WaitExit(x);

        EngineProcess u = StartEngine({"-seed", "11"});
        Send(u, "uci");
        Send(u, std::string("position ") + (*c.fen ? std::string("fen ") + c.fen : "startpos") +
                    (*c.moves ? std::string(" moves ") + c.moves : ""));
        Send(u, "go depth " + std::to_string(c.depth));
        EXPECT_NE(WaitLine(u, "bestmove "), "");
        Send(u, "quit");
        WaitExit(u);

        const auto expected = FirstNodesByDepth(x.output, false);
        EXPECT_EQ(static_cast<int>(expected.size()), c.depth) << c.fen << " " << c.moves;
        EXPECT_EQ(FirstNodesByDepth(u.output, true), expected) << c.fen << " " << c.moves;
        StopEngine(x);
        StopEngine(u);
    }
}

namespace {

// The standard output of a shell command.
std::string CommandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
    return output;
}

// The "move: leaves" lines of text, sorted: the root moves come in the order of the board's piece lists,
// which differs between a position set up from a FEN and the same position reached by moves.
std::vector<std::string> SortedDivideLines(const std::string& text) {
    static const std::regex divide("[a-h][1-8][a-h][1-8][qrbn]?: \\d+");
    std::vector<std::string> lines;
    for (const std::string& line : Lines(text)) {
        if (std::regex_match(line, divide)) lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The replies to a "go perft" up to and including its total line ("" on a timeout).
std::string PerftReplies(EngineProcess& e, const std::string& go) {
    const size_t from = e.matched;
    Send(e, go);
    if (WaitLine(e, "Nodes searched: ").empty()) return "";
    return e.output.substr(from, e.matched - from);
}

}   // namespace

TEST(UciPerft, GoPerftCountsEachRootMoveAsThePerftTool) {
    struct Case {
        const char* position;   // the UCI command
        const char* fen;        // the same position for velmora-perft
        int depth;
        const char* total;
    };
    const Case cases[] = {
        {"position startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, "197281"},
        // An en-passant capture among the root moves.
        {"position startpos moves e2e4 a7a6 e4e5 d7d5", "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
         3, "24166"},
        // Black to move after a move from a FEN, with pushing and capturing promotions to every piece.
        {"position fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1 moves c4c5",
         "r3k2r/Pppp1ppp/1b3nbN/nPP5/BB2P3/q4N2/Pp1P2PP/R2Q1RK1 b kq - 0 1", 3, "60769"},
    };
    EngineProcess e = StartUci();
    for (const Case& c : cases) {
        Send(e, c.position);
        const std::string tool = CommandOutput(std::string(VELMORA_BUILD_DIR) + "/velmora-perft --divide \"" + c.fen +
                                               "\" " + std::to_string(c.depth) + " 2>/dev/null");
        EXPECT_EQ(Lines(tool).back(), c.total) << c.position;
        // Twice: a count leaves the position as it was, rights and en-passant square included.
        for (int count = 1; count <= 2; count++) {
            const std::string replies = PerftReplies(e, "go perft " + std::to_string(c.depth));
            const std::vector<std::string> lines = Lines(replies);
            ASSERT_FALSE(lines.empty()) << c.position;
            // Only the per-move lines and the total, which velmora-perft's counts and total match.
            EXPECT_EQ(SortedDivideLines(replies).size() + 1, lines.size()) << replies;
            EXPECT_EQ(SortedDivideLines(replies), SortedDivideLines(tool)) << c.position << " count " << count;
            EXPECT_EQ(lines.back(), std::string("Nodes searched: ") + c.total) << c.position << " count " << count;
        }
    }
    // The start position's 20 moves, e2e4 among them with its count.
    Send(e, "position startpos");
    const std::string start = PerftReplies(e, "go perft 4");
    EXPECT_EQ(SortedDivideLines(start).size(), 20u) << start;
    EXPECT_NE(start.find("\ne2e4: 13160\n"), std::string::npos) << start;
    EXPECT_EQ(start.find("bestmove"), std::string::npos) << start;
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

TEST(UciPerft, BadDepthsGetOneInfoString) {
    const std::string range = "1..12\n";
    const std::pair<const char*, std::string> cases[] = {
        {"go perft", "info string go perft: expected a depth " + range},
        {"go perft 0", "info string go perft: '0' is not a depth " + range},
        {"go perft -3", "info string go perft: '-3' is not a depth " + range},
        {"go perft 13", "info string go perft: '13' is not a depth " + range},
        {"go perft 99999999999999999999999", "info string go perft: '99999999999999999999999' is not a depth " + range},
        {"go perft four", "info string go perft: 'four' is not a depth " + range},
        {"go perft 2.5", "info string go perft: '2.5' is not a depth " + range},
    };
    EngineProcess e = StartUci();
    for (const auto& [line, reply] : cases) {
        Send(e, line);
        EXPECT_EQ(RepliesBeforeReady(e), reply) << line;
    }
    // Words after the depth are named once and the count is made.
    const std::string extra = PerftReplies(e, "go perft 1 depth 5");
    EXPECT_EQ(extra.rfind("info string go perft: 'depth' and the rest of the line ignored\n", 0), 0u) << extra;
    EXPECT_EQ(Lines(extra).back(), "Nodes searched: 20");
    // The session goes on.
    Send(e, "go depth 2");
    EXPECT_NE(WaitLine(e, "bestmove "), "");
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

// UCI scores are hundredths of a pawn: the engine's score (a pawn is 80) times 100 / 80, rounded; the xboard
// thinking lines keep the engine's score.
TEST(UciSearch, ScoresAreCentipawns) {
    const char* const fens[] = {
        "rnbqkbnr/pppp1ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",   // White a clean pawn up
        "rnbqkbnr/pppppppp/8/8/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1",   // White a clean pawn down
        "r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",   // Black a knight down
    };
    for (const char* fen : fens) {
        const auto [xboard, uci] = SearchBothWays(fen, 5);
        const std::map<int, long> engineScores = FirstScoresByDepth(xboard, false);
        std::map<int, long> expected;
        for (const auto& [depth, score] : engineScores) expected[depth] = (score * 100 + (score >= 0 ? 40 : -40)) / 80;
        EXPECT_EQ(engineScores.size(), 5u) << fen << xboard;
        EXPECT_EQ(FirstScoresByDepth(uci, true), expected) << fen;
    }
}

TEST(UciBadInput, EveryLineGetsTheUciBehaviourOrOneInfoString) {
    struct Case {
        std::string line;
        const char* reply;   // the replies before the next readyok; "*" for "one info string line"
    };
    const std::string longLine = "position startpos moves " + std::string(200000, 'x');
    const Case cases[] = {
        {"hello world", "info string unknown command 'hello'\n"},
        {"stop", ""},
        {"ponderhit", ""},
        {"debug on", ""},
        {"position", "info string position: expected 'startpos' or 'fen'\n"},
        {"position somewhere", "info string position: expected 'startpos' or 'fen'\n"},
        {"position startpos e2e4", "info string position: unexpected 'e2e4' after startpos\n"},
        {"position fen", "info string position: 'fen' without a FEN\n"},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra", "*"},
        {"position fen rnbqkbnr/pppppppp/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "*"},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1", "*"},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1",
         "info string position: bad FEN (black has 0 kings); the position is unchanged\n"},
        {"position startpos moves e2e4 e7e5 e1e1",
         "info string position: illegal move e1e1; the position is unchanged\n"},
        {"position startpos moves e2e4 e7e9",
         "info string position: malformed move 'e7e9'; the position is unchanged\n"},
        {longLine, "info string line longer than 112094 characters ignored\n"},
        {std::string(300, ' ') + "debug   off   ", ""},
    };
    EngineProcess e = StartEngine({"-seed", "5"});
    Send(e, "uci");
    // "go" before any "position": the start position.
    Send(e, "go depth 2");
    const std::string first = WaitLine(e, "bestmove ");
    EXPECT_TRUE(std::regex_match(BestMoveOf(first), std::regex("[a-h]2[a-h][34]|[bg]1[a-h][36]"))) << first;
    for (const Case& c : cases) {
        Send(e, c.line);
        const std::string replies = RepliesBeforeReady(e);
        if (std::string(c.reply) == "*") {
            EXPECT_EQ(replies.rfind("info string position: bad FEN (", 0), 0u) << c.line << ": " << replies;
            EXPECT_EQ(Lines(replies).size(), 1u) << replies;
        } else {
            EXPECT_EQ(replies, c.reply) << c.line.substr(0, 80);
        }
    }
    // Go parameters out of range are clamped or named, and the search still answers.
    const char* const gos[] = {"go depth 0",
                               "go depth -3",
                               "go wtime -500 btime -500",
                               "go wtime 0 btime 0 movestogo 0",
                               "go movetime -1",
                               "go nodes 0",
                               "go depth movetime 50",
                               "go depth x wtime 100",
                               "go sideways depth 2",
                               "go wtime 99999999999999999999999 btime 99999999999999999999999 movetime 50"};
    for (const char* go : gos) {
        Send(e, "position startpos moves e2e4");
        Send(e, go);
        const std::string best = WaitLine(e, "bestmove ");
        EXPECT_TRUE(std::regex_match(BestMoveOf(best), std::regex("[a-h]7[a-h][56]|[bg]8[a-h]6")))
            << go << ": " << best;
    }
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    ExpectOnlyUciLines(e.output);
    StopEngine(e);
}

// Echoed input shows bytes below 32, 127 and above as \xHH; printable text, a backslash included, is echoed
// as it came.
TEST(UciBadInput, EchoedInputEscapesControlAndHighBytes) {
    struct EchoCase {
        std::string line;
        const char* reply;
    };
    const EchoCase cases[] = {
        {"f\x1b[2Jo", "info string unknown command 'f\\x1B[2Jo'\n"},
        {"h\\x41llo", "info string unknown command 'h\\x41llo'\n"},
        {"setoption name Hash value 1\x1b", "info string Hash: value '1\\x1B' is not a number; it stays 10\n"},
        {"setoption name Ponder value w\xc3\xa4hr",
         "info string Ponder: value 'w\\xC3\\xA4hr' is neither true nor false; it stays false\n"},
        {"setoption name H\x7fsh value 3", "info string unknown option 'H\\x7Fsh'\n"},
        {"position startpos \x9bJ", "info string position: unexpected '\\x9BJ' after startpos\n"},
        {"position startpos moves e2e4 e7\x01",
         "info string position: malformed move 'e7\\x01'; the position is unchanged\n"},
        {"position fen 8/8/8/8/8/8/8/7\x01 w - - 0 1",
         "info string position: bad FEN (bad piece letter '\\x01' in rank 1); the position is unchanged\n"},
    };
    EngineProcess e = StartUci();
    for (const EchoCase& c : cases) {
        Send(e, c.line);
        EXPECT_EQ(RepliesBeforeReady(e), c.reply) << c.reply;
    }
    Send(e, "go depth 1 wt\x1bime 5");
    EXPECT_TRUE(WaitFor(e, "info string go: unknown parameter 'wt\\x1Bime' ignored\n"));
    EXPECT_NE(WaitLine(e, "bestmove "), "");
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    EXPECT_EQ(FirstUnprintableByte(e.output), std::string::npos) << e.output;
    StopEngine(e);
}

namespace {

// The lines of one search, from "go" to its best move, without the figures that depend on the clock.
std::string SearchLines(EngineProcess& e, const std::string& go) {
    const size_t from = e.output.size();
    Send(e, go);
    if (WaitLine(e, "bestmove ") == "") return "(no bestmove)";
    // The lines a long search adds once a second has passed depend on the clock too.
    const std::string lines =
        std::regex_replace(e.output.substr(from, e.matched - from), std::regex("info (currmove|nodes) [^\n]*\n"), "");
    return std::regex_replace(lines, std::regex(" nps \\d+ time \\d+"), "");
}

// The lines of a search of the position in a process that has searched nothing else.
std::string FreshProcessSearch(const std::string& position, const std::string& go) {
    EngineProcess e = StartUci();
    Send(e, position);
    const std::string lines = SearchLines(e, go);
    Send(e, "quit");
    WaitExit(e);
    StopEngine(e);
    return lines;
}

}   // namespace

TEST(UciManyPositions, BlackToMoveSetUpMeetsNoEntryOfWhiteToMove) {
    // After a search with White to move, the same pieces set up with Black to move find no table entry of
    // their own that does not fit the board.
    EngineProcess e = StartUci();
    Send(e, "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    SearchLines(e, "go depth 6");
    Send(e, "position fen rnbqkbnr/pppppppp/8/8/8/2N5/PPPPPPPP/R1BQKBNR b KQkq - 1 1");
    SearchLines(e, "go depth 6");
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    EXPECT_EQ(e.output.find("fit the board"), std::string::npos) << e.output;
    StopEngine(e);
    // A position searches alike whether it was reached by moves or from a FEN with Black to move, after the
    // same earlier search (the pieces are listed alike either way, so the move order is the same).
    const char* const routes[] = {
        "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves g1f3 b8c6 b1c3",
        "position fen rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1 moves b8c6 b1c3",
    };
    std::string searches[2];
    for (int i = 0; i < 2; i++) {
        EngineProcess r = StartUci();
        Send(r, "position startpos");
        SearchLines(r, "go depth 6");
        Send(r, routes[i]);
        searches[i] = SearchLines(r, "go depth 5");
        Send(r, "quit");
        WaitExit(r);
        StopEngine(r);
    }
    EXPECT_NE(searches[0].find("info depth 5 "), std::string::npos) << searches[0];
    EXPECT_EQ(searches[1], searches[0]);
}

TEST(UciManyPositions, EverySearchSeesTheEvaluationOfAFreshProcess) {
    // Searches that change the evaluation state as they go: the endgame switch (a rook ending), a set-up with
    // Black to move, a game in which the engine's side has traded a bishop, a lone pawn.
    const char* const earlier[][2] = {
        {"position fen 8/8/4k3/8/8/4K3/4R3/8 w - - 0 1", "go depth 8"},
        {"position fen r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", "go depth 5"},
        {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6", "go depth 5"},
        {"position fen 8/8/4k3/8/4P3/4K3/8/8 w - - 0 1 moves e3d3 e6d6", "go depth 6"},
    };
    struct Case {
        const char* position;
        const char* go;
    };
    const Case cases[] = {
        {"position startpos", "go depth 6"},
        {"position fen r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", "go depth 5"},
        {"position startpos moves d2d4 d7d5 c2c4 e7e6 b1c3 g8f6", "go depth 5"},
    };
    // After "ucinewgame" the lines are those of a fresh process with the same seed, nodes included; without
    // it too: the evaluation is the fresh one at every search, and a position that does not follow the last
    // one finds none of the earlier searches' entries, as when the table is emptied.
    for (const char* reset : {"ucinewgame", "setoption name Clear Hash", ""}) {
        EngineProcess e = StartUci();
        for (const Case& c : cases) {
            for (const auto& search : earlier) {
                Send(e, search[0]);
                SearchLines(e, search[1]);
            }
            if (*reset) Send(e, reset);
            Send(e, c.position);
            EXPECT_EQ(SearchLines(e, c.go), FreshProcessSearch(c.position, c.go)) << reset << ", " << c.position;
        }
        Send(e, "quit");
        EXPECT_EQ(WaitExit(e), 0);
        ExpectOnlyUciLines(e.output);
        StopEngine(e);
    }
}

namespace {

// One "info ... pv" line of a several-line search.
struct PvLine {
    int depth = 0;
    int number = 0;   // the multipv index, 0 when the line has none
    long score = 0;   // centipawns, mates as +-100000 - N
    std::vector<std::string> pv;
};

// The info lines with a variation in text, in order.
std::vector<PvLine> PvLines(const std::string& text) {
    static const std::regex info(
        "^info depth (\\d+) seldepth \\d+( multipv (\\d+))? score (cp|mate) (-?\\d+) .*"
        "nodes \\d+ nps \\d+ time \\d+ hashfull \\d+ pv (.*)$");
    std::vector<PvLine> lines;
    for (const std::string& l : Lines(text)) {
        std::smatch m;
        if (!std::regex_match(l, m, info)) continue;
        PvLine p;
        p.depth = std::stoi(m[1]);
        p.number = m[3].matched ? std::stoi(m[3]) : 0;
        const long value = std::stol(m[5]);
        p.score = m[4] == "cp" ? value : (value > 0 ? 100000 - value : -100000 - value);
        std::istringstream moves(m[6].str());
        for (std::string w; moves >> w;) p.pv.push_back(w);
        lines.push_back(p);
    }
    return lines;
}

// The replies of one "go" up to its best move; the best move in *best.
std::string SearchReplies(EngineProcess& e, const std::string& go, std::string* best = nullptr) {
    const size_t from = e.matched;
    Send(e, go);
    // A generous bound: the sanitizer's build searches several times slower.
    const std::string line = WaitLine(e, "bestmove ", 3 * DefaultWaitMs);
    if (best != nullptr) *best = BestMoveOf(line);
    return e.output.substr(from, e.matched - from);
}

// Checks the blocks of a several-line search: every depth from 1 to depth ends with lines multipv 1 .. k
// together, of that depth, best first, with distinct first moves from allowed (any move when empty); the
// best move is line 1's move.
void ExpectLineBlocks(const std::string& replies, const std::string& best, int depth, int k,
                      const std::vector<std::string>& allowed = {}) {
    const std::vector<PvLine> lines = PvLines(replies);
    ASSERT_EQ(static_cast<int>(lines.size()), depth * k) << replies;
    for (int d = 1; d <= depth; d++) {
        std::vector<std::string> firsts;
        for (int j = 0; j < k; j++) {
            const PvLine& l = lines[(d - 1) * k + j];
            EXPECT_EQ(l.depth, d) << replies;
            EXPECT_EQ(l.number, j + 1) << replies;
            if (j > 0) {
                EXPECT_LE(l.score, lines[(d - 1) * k + j - 1].score) << "sorted best first:\n" << replies;
            }
            ASSERT_FALSE(l.pv.empty());
            if (!allowed.empty()) {
                EXPECT_NE(std::find(allowed.begin(), allowed.end(), l.pv[0]), allowed.end()) << l.pv[0];
            }
            EXPECT_EQ(std::find(firsts.begin(), firsts.end(), l.pv[0]), firsts.end()) << "distinct:\n" << replies;
            firsts.push_back(l.pv[0]);
        }
    }
    EXPECT_EQ(best, lines[(depth - 1) * k].pv[0]) << replies;
}

}   // namespace

TEST(UciMultiPv, EachDepthEndsWithItsLinesSortedAndDistinct) {
    struct Case {
        const char* position;
        const char* go;
        int multiPv;
        int depth;
        int lines;   // the lines each depth shows
        std::vector<std::string> allowed;
    };
    const Case cases[] = {
        {"position startpos", "go depth 5", 3, 5, 3, {}},
        {"position startpos moves e2e4 e7e5", "go depth 4", 5, 4, 5, {}},
        // More lines than root moves: one line per move. The king in check has two moves, three in the other.
        {"position fen 4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "go depth 4", 8, 4, 2, {"e1d2", "e1f1"}},
        {"position fen 4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "go depth 4", 256, 4, 3, {"e1d2", "e1e2", "e1f2"}},
        // searchmoves limits the lines to its moves.
        {"position startpos", "go depth 4 searchmoves a2a3 b2b3 h2h4", 2, 4, 2, {"a2a3", "b2b3", "h2h4"}},
        {"position startpos", "go depth 3 searchmoves g1f3 d2d4", 4, 3, 2, {"g1f3", "d2d4"}},
    };
    EngineProcess e = StartUci();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.position) + ", " + c.go + ", MultiPV " + std::to_string(c.multiPv));
        Send(e, "setoption name MultiPV value " + std::to_string(c.multiPv));
        Send(e, c.position);
        std::string best;
        const std::string replies = SearchReplies(e, c.go, &best);
        ExpectLineBlocks(replies, best, c.depth, c.lines, c.allowed);
    }
    // A mate in one as line 1 is found at depth 1, and the search ends with that depth's lines.
    Send(e, "setoption name MultiPV value 2");
    Send(e, "position fen 6k1/5ppp/8/8/8/8/5PPP/1R4K1 w - - 0 1");
    std::string best;
    const std::string mate = SearchReplies(e, "go depth 6", &best);
    ExpectLineBlocks(mate, best, 1, 2);
    EXPECT_EQ(best, "b1b8");
    EXPECT_NE(mate.find("multipv 1 score mate 1 "), std::string::npos) << mate;
    // Values outside 1 .. 256 are refused.
    Send(e, "setoption name MultiPV value 0");
    EXPECT_EQ(RepliesBeforeReady(e), "info string MultiPV: value 0 is out of range 1..256; it stays 2\n");
    Send(e, "setoption name multipv value 257");
    EXPECT_EQ(RepliesBeforeReady(e), "info string MultiPV: value 257 is out of range 1..256; it stays 2\n");
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    ExpectOnlyUciLines(e.output);
    StopEngine(e);
}

// MultiPV 1, set back after several lines, prints exactly the lines of a process that never had more.
TEST(UciMultiPv, OneLineIsTheSearchOfAProcessWithoutTheOption) {
    const char* const position = "position startpos moves d2d4 g8f6 c2c4";
    EngineProcess e = StartUci();
    Send(e, "setoption name MultiPV value 4");
    Send(e, position);
    SearchLines(e, "go depth 4");
    Send(e, "setoption name MultiPV value 1");
    Send(e, "ucinewgame");
    Send(e, position);
    const std::string lines = SearchLines(e, "go depth 6");
    EXPECT_EQ(lines.find("multipv"), std::string::npos) << lines;
    EXPECT_EQ(lines, FreshProcessSearch(position, "go depth 6"));
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

// Every variation printed replays legally from the searched position: the engine itself, given the position
// and the variation as moves, refuses none of them.
TEST(UciSearch, EveryVariationIsALegalSequence) {
    struct Case {
        const char* fen;   // "" for the start position
        const char* go;
        int multiPv;
    };
    const Case cases[] = {
        {"", "go depth 7", 1},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "go depth 5", 1},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "go depth 8", 1},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", "go depth 5", 3},
    };
    EngineProcess e = StartUci();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.go);
        const std::string base = *c.fen ? std::string("position fen ") + c.fen : "position startpos";
        Send(e, "setoption name MultiPV value " + std::to_string(c.multiPv));
        Send(e, base);
        const std::vector<PvLine> lines = PvLines(SearchReplies(e, c.go));
        ASSERT_FALSE(lines.empty());
        for (const PvLine& l : lines) {
            std::string moves;
            for (const std::string& m : l.pv) moves += " " + m;
            Send(e, base + " moves" + moves);
            EXPECT_EQ(RepliesBeforeReady(e), "") << "depth " << l.depth << ":" << moves;
        }
    }
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

// A search that runs for more than a second names each root move as it is searched, and shows the table's
// fill at least once a second.
TEST(UciSearch, LongSearchShowsItsProgress) {
    EngineProcess e = StartUci();
    Send(e, "position startpos");
    const size_t from = e.matched;
    Send(e, "go infinite");
    WaitFor(e, "no such text", 3500);
    // A slow build may still be on the first root move of its first iteration past a second.
    WaitFor(e, "currmovenumber 2\n", 60000);
    Send(e, "stop");
    ASSERT_NE(WaitLine(e, "bestmove "), "");
    const std::vector<std::string> lines = Lines(e.output.substr(from));
    static const std::regex currmove("^info currmove ([a-h][1-8][a-h][1-8]) currmovenumber (\\d+)$");
    static const std::regex fill("^info .*\\btime (\\d+) hashfull \\d+\\b.*");
    std::vector<long> fillTimes = {0};
    std::vector<int> named;
    for (const std::string& l : lines) {
        std::smatch m;
        if (std::regex_match(l, m, currmove)) {
            named.push_back(std::stoi(m[2]));
            EXPECT_TRUE(named.back() >= 1 && named.back() <= 20) << l;
        } else if (std::regex_match(l, m, fill)) {
            fillTimes.push_back(std::stol(m[1]));
        }
    }
    // Within a depth the moves come in order, each once.
    ASSERT_FALSE(named.empty()) << e.output.substr(from);
    for (size_t i = 1; i < named.size(); i++) {
        EXPECT_TRUE(named[i] == named[i - 1] + 1 || named[i] == 1) << e.output.substr(from);
    }
    long longestGap = 0;
    for (size_t i = 1; i < fillTimes.size(); i++) longestGap = std::max(longestGap, fillTimes[i] - fillTimes[i - 1]);
    EXPECT_LE(longestGap, 1100) << e.output.substr(from);
    EXPECT_GE(fillTimes.back(), 2500) << e.output.substr(from);
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    ExpectOnlyUciLines(e.output);
    StopEngine(e);
}

// The exchange python-chess makes for analyse(board, Limit(depth=6), multipv=3), then for an analysis of a
// FEN position stopped by the script (go infinite, stop): UCI_AnalyseMode and MultiPV set, a new game,
// isready, the position, go; the info lines of every depth come as three numbered lines of legal moves.
TEST(UciClients, PythonChessAnalysisWithThreeLines) {
    EngineProcess e = StartEngine({"-seed", "5"});
    Send(e, "uci");
    ASSERT_TRUE(WaitFor(e, "option name MultiPV type spin default 1 min 1 max 256\n"));
    ASSERT_TRUE(WaitFor(e, "uciok\n"));
    for (const char* line :
         {"setoption name UCI_AnalyseMode value true", "setoption name MultiPV value 3", "ucinewgame", "isready"})
        Send(e, line);
    ASSERT_TRUE(WaitFor(e, "readyok\n"));
    Send(e, "position startpos moves e2e4 c7c5");
    std::string best;
    const std::string replies = SearchReplies(e, "go depth 6", &best);
    ExpectLineBlocks(replies, best, 6, 3);
    // analysis(): a FEN position, searched until the script stops it; the last numbered lines of the search
    // are those of one depth (the info dictionary the script reads for each line).
    Send(e, "isready");
    ASSERT_TRUE(WaitFor(e, "readyok\n"));
    Send(e, "position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    const size_t from = e.matched;
    Send(e, "go infinite");
    ASSERT_TRUE(WaitFor(e, "info depth 5 seldepth"));
    Send(e, "stop");
    const std::string last = WaitLine(e, "bestmove ");
    ASSERT_NE(last, "");
    const std::vector<PvLine> lines = PvLines(e.output.substr(from));
    ASSERT_GE(lines.size(), 15u);
    int complete = 0;
    for (size_t i = 0; i + 2 < lines.size(); i++) {
        if (lines[i].number == 1 && lines[i + 1].number == 2 && lines[i + 2].number == 3) complete++;
    }
    EXPECT_GE(complete, 5);
    size_t lastFirst = lines.size() - 1;
    while (lines[lastFirst].number != 1) lastFirst--;
    EXPECT_EQ(BestMoveOf(last), lines[lastFirst].pv[0]) << e.output.substr(from);
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    ExpectOnlyUciLines(e.output);
    StopEngine(e);
}
