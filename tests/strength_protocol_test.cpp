// Playing strength below the full, as the interfaces set it and see it: the engine binary driven line by line.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

// The lines of text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The text from the last match up to and including the next line that begins with prefix ("" on a timeout).
std::string UpToLine(EngineProcess& e, const std::string& prefix) {
    const size_t from = e.matched;
    if (e.matched > 0 && e.output[e.matched - 1] == '\n') e.matched--;
    if (!WaitFor(e, "\n" + prefix) || !WaitFor(e, "\n")) return "";
    return e.output.substr(from, e.matched - from);
}

// The move of the last "bestmove" line of text.
std::string BestMove(const std::string& text) {
    std::smatch m;
    std::string last;
    for (const std::string& line : Lines(text)) {
        if (std::regex_search(line, m, std::regex("^bestmove (\\S+)"))) last = m[1];
    }
    return last;
}

// A UCI engine with fixed keys that has taken the given options.
EngineProcess StartUciWith(const std::vector<std::string>& options) {
    EngineProcess e = StartEngine({"-seed", "11"});
    Send(e, "uci");
    EXPECT_TRUE(WaitFor(e, "uciok\n"));
    for (const std::string& option : options) Send(e, "setoption name " + option);
    Send(e, "isready");
    EXPECT_TRUE(WaitFor(e, "readyok\n"));
    return e;
}

// The lines of a search of fen to depth without their times and the lines a slow search adds: the same text
// for the same search.
std::string SearchLines(EngineProcess& e, const std::string& fen, int depth) {
    Send(e, "position fen " + fen);
    Send(e, "go depth " + std::to_string(depth));
    const std::string lines =
        std::regex_replace(UpToLine(e, "bestmove "), std::regex("info (currmove|nodes) [^\n]*\n"), "");
    return std::regex_replace(lines, std::regex(" nps \\d+ time \\d+"), "");
}

// True when move is a legal move of fen: the engine takes "position ... moves move" without a refusal.
bool IsLegal(EngineProcess& e, const std::string& fen, const std::string& move) {
    const size_t from = e.output.size();
    Send(e, "position fen " + fen + " moves " + move);
    Send(e, "isready");
    if (!WaitFor(e, "readyok\n")) return false;
    return e.output.find("info string position:", from) == std::string::npos;
}

// Middle-game positions with several reasonable moves each.
const char* const Positions[] = {
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 1 7",
    "rnbqk2r/ppp1bppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR w KQkq - 4 5",
    "r2qkbnr/ppp2ppp/2np4/4p3/2B1P1b1/5N2/PPPP1PPP/RNBQ1RK1 w kq - 2 5",
    "rnbqkbnr/pp3ppp/4p3/2pp4/3PP3/2N5/PPP2PPP/R1BQKBNR w KQkq c6 0 4",
    "r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq d3 0 3",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/5N2/PP2PPPP/RNBQKB1R w KQkq - 0 4",
};

const char* const MiddleFen = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 1 7";

}   // namespace

// UCI_LimitStrength with UCI_Elo outweighs Skill Level; UCI_Elo counts only while the limit is on; the top of
// either scale is full strength: the very search of a process without the options.
TEST(StrengthUci, LimitWithEloWinsOverSkillLevel) {
    EngineProcess plain = StartUciWith({});
    const std::string full = SearchLines(plain, MiddleFen, 5);
    StopEngine(plain);
    ASSERT_NE(full.find("bestmove "), std::string::npos) << full;
    ASSERT_EQ(full.find(" multipv "), std::string::npos) << full;
    const struct {
        std::vector<std::string> options;
        bool weakened;
    } cases[] = {
        {{"Skill Level value 0", "UCI_LimitStrength value true", "UCI_Elo value 1750"}, false},
        {{"UCI_Elo value 800", "UCI_LimitStrength value true", "Skill Level value 20"}, true},
        {{"UCI_Elo value 800"}, false},
        {{"Skill Level value 3"}, true},
        {{"Skill Level value 3", "UCI_LimitStrength value true", "UCI_LimitStrength value false"}, true},
        {{"Skill Level value 3", "Skill Level value 20"}, false},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const std::string& o : c.options) name += o + "; ";
        EngineProcess e = StartUciWith(c.options);
        const std::string lines = SearchLines(e, MiddleFen, 5);
        if (c.weakened) {
            // Several lines searched under the node cap: not the full search, and a legal move.
            EXPECT_NE(lines.find(" multipv 2 "), std::string::npos) << name << lines;
            EXPECT_TRUE(IsLegal(e, MiddleFen, BestMove(lines))) << name << lines;
        } else {
            EXPECT_EQ(lines, full) << name;
        }
        StopEngine(e);
    }
}

// At the lowest level the moves differ from full strength's on a fixed set of positions, each legal; a fixed
// seed repeats them exactly.
TEST(StrengthUci, WeakenedMovesDifferFromFullStrengthYetAreLegal) {
    EngineProcess full = StartUciWith({});
    EngineProcess weak = StartUciWith({"Skill Level value 0"});
    EngineProcess again = StartUciWith({"Skill Level value 0"});
    int differing = 0;
    for (const char* fen : Positions) {
        const std::string best = BestMove(SearchLines(full, fen, 6));
        const std::string weakMove = BestMove(SearchLines(weak, fen, 6));
        EXPECT_TRUE(IsLegal(weak, fen, weakMove)) << fen << ": " << weakMove;
        EXPECT_EQ(BestMove(SearchLines(again, fen, 6)), weakMove) << fen;
        if (weakMove != best) differing++;
    }
    EXPECT_GE(differing, 3) << "of " << sizeof Positions / sizeof Positions[0];
    StopEngine(full);
    StopEngine(weak);
    StopEngine(again);
}

// A weakened search hears the input as any other: "isready" is answered before the best move of an infinite
// search, which waits for "stop"; a long clock is never waited out, since the node cap only shortens it.
TEST(StrengthUci, WeakenedSearchAnswersPromptlyAndNeverOutstaysItsTime) {
    EngineProcess e = StartUciWith({"Skill Level value 0"});
    Send(e, "position fen " + std::string(MiddleFen));
    Send(e, "go infinite");
    ASSERT_TRUE(WaitFor(e, "info depth "));
    Send(e, "isready");
    ASSERT_TRUE(WaitFor(e, "readyok\n"));
    EXPECT_EQ(e.output.find("bestmove", e.matched), std::string::npos) << e.output;
    Send(e, "stop");
    EXPECT_TRUE(IsLegal(e, MiddleFen, BestMove(UpToLine(e, "bestmove "))));
    // A minute's clock: the best move comes by itself, before anything else is sent.
    Send(e, "position fen " + std::string(MiddleFen));
    Send(e, "go movetime 60000");
    const std::string timed = UpToLine(e, "bestmove ");
    EXPECT_TRUE(IsLegal(e, MiddleFen, BestMove(timed))) << timed;
    Send(e, "go wtime 600000 btime 600000 movestogo 1");
    EXPECT_NE(UpToLine(e, "bestmove "), "");
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

// King and queen or king and rook against a bare king: the engine mates a full-strength defender before the
// fifty-move rule ends the game, from each start, at the lowest level, a middle one and full strength.
TEST(StrengthUci, MatesTheBareKingWithinFiftyMovesAtEveryLevel) {
    const char* const starts[] = {
        "8/8/8/3k4/8/8/8/R3K3 w - - 0 1", "7k/8/8/8/8/8/8/KR6 w - - 0 1",   "8/8/2k5/8/8/5K2/8/7R w - - 0 1",
        "8/8/8/8/4k3/8/8/3QK3 w - - 0 1", "8/1k6/8/8/8/8/6K1/q7 b - - 0 1",
    };
    for (const char* level : {"0", "10", "20"}) {
        for (const char* fen : starts) {
            EngineProcess attacker = StartUciWith({std::string("Skill Level value ") + level});
            EngineProcess defender = StartUciWith({});
            std::string moves;
            std::string outcome = "fifty moves";
            for (int ply = 0; ply < 100 && outcome == "fifty moves"; ply++) {
                EngineProcess& side = ply % 2 == 0 ? attacker : defender;
                Send(side, "position fen " + std::string(fen) + (moves.empty() ? "" : " moves" + moves));
                Send(side, "go depth 6");
                const std::string answer = UpToLine(side, "bestmove ");
                const std::string move = BestMove(answer);
                if (move == "0000") outcome = answer.find("score mate 0") != std::string::npos ? "mate" : "stalemate";
                else if (move.empty()) outcome = "no answer";
                else moves += " " + move;
            }
            EXPECT_EQ(outcome, "mate") << "level " << level << ", " << fen << ", moves" << moves;
            StopEngine(attacker);
            StopEngine(defender);
        }
    }
}

// ---- xboard ----------------------------------------------------------------------------------------------

// The dialog's settings and the file's keys weaken a game's search alike: several lines a depth, and the last
// thinking line before "move" is the line of the move played. A refused key leaves full strength.
TEST(StrengthXboard, DialogAndFileWeakenTheGame) {
    const struct {
        const char* name;
        std::vector<std::string> options;
        const char* ini;
        bool weakened;
    } cases[] = {
        {"full strength", {}, "", false},
        {"the dialog's skill level", {"option Skill Level=2"}, "", true},
        {"the dialog's rating", {"option Limit strength=1", "option Strength Elo=900"}, "", true},
        {"the rating needs the limit", {"option Strength Elo=900"}, "", false},
        {"the file's skill level", {}, "*skill_level 2\n", true},
        {"the file's rating", {}, "*strength_elo 900\n", true},
        {"the dialog outweighs the file", {"option Skill Level=20"}, "*skill_level 2\n", false},
        {"a level out of range", {}, "*skill_level 21\n", false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = {"xboard", "protover 2"};
        lines.insert(lines.end(), c.options.begin(), c.options.end());
        for (const char* line : {"new", "post", "sd 6", "e2e4"}) lines.push_back(line);
        EngineRun r = RunEngineUntil(lines, "\nmove ", {"-seed", "5"}, std::string(c.ini));
        const std::string out = AfterBanner(r.output);
        ASSERT_NE(out.find("\nmove "), std::string::npos) << c.name << ":\n" << out;
        EXPECT_EQ(out.find("Error"), std::string::npos) << c.name << ":\n" << out;
        // The thinking lines (depth, score, time, nodes, variation): the first move of the last is the move played.
        struct Thinking {
            int depth;
            std::string nodes, move;
        };
        std::vector<Thinking> thinking;
        std::smatch m;
        const size_t moveAt = out.find("\nmove ");
        for (const std::string& line : Lines(out.substr(0, moveAt))) {
            if (std::regex_search(line, m, std::regex("^ ?(\\d+) -?\\d+ \\d+ (\\d+) +(\\S+)")))
                thinking.push_back({std::stoi(m[1]), m[2], m[3]});
        }
        ASSERT_FALSE(thinking.empty()) << c.name << ":\n" << out;
        const std::string tail = out.substr(moveAt);
        ASSERT_TRUE(std::regex_search(tail, m, std::regex("^\nmove +(\\S+)"))) << tail;
        EXPECT_EQ(thinking.back().move, m[1]) << c.name << ":\n" << out;
        // The lines of a weakened depth come together: the same depth and nodes, different first moves.
        bool linesTogether = false;
        for (size_t i = 1; i < thinking.size(); i++) {
            const Thinking& a = thinking[i - 1];
            const Thinking& b = thinking[i];
            linesTogether = linesTogether || (a.depth == b.depth && a.nodes == b.nodes && a.move != b.move);
        }
        // Full strength searches to the depth limit; the weakened search stops far short of it at its node cap.
        EXPECT_EQ(linesTogether, c.weakened) << c.name << ":\n" << out;
        if (c.weakened) EXPECT_LE(thinking.back().depth, 4) << c.name << ":\n" << out;
        else EXPECT_EQ(thinking.back().depth, 6) << c.name << ":\n" << out;
        if (std::string(c.ini).find("21") != std::string::npos) {
            EXPECT_NE(out.find("[velmora] skill level 21 is out of range 0..20; it stays 20\n"), std::string::npos)
                << out;
        }
    }
}
