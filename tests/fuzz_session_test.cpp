// One engine process fed every kind of bad input in turn: it answers each with a clear line or ignores
// it, keeps working, still answers "ping", and ends with status 0 and no leaked lists or records.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine_process.h"
#include "positionrecord.h"

// A step of the session: lines to send, then texts that must follow in the output, in this order.
struct SessionStep {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> expected;
};

// Sends the step's lines and waits for each expected text; reports the step and the output on failure.
static void RunStep(EngineProcess& e, const SessionStep& step) {
    for (const std::string& line : step.lines) ASSERT_TRUE(Send(e, line)) << step.what << ": " << line;
    for (const std::string& text : step.expected) {
        ASSERT_TRUE(WaitFor(e, text)) << step.what << ": missing \"" << text << "\" in\n"
                                      << e.output.substr(e.output.size() > 4000 ? e.output.size() - 4000 : 0);
    }
}

// Writes a new velmora.ini for the engine's next "new".
static void WriteIni(const EngineProcess& e, const std::string& text) {
    FILE* f = fopen((e.directory + "/velmora.ini").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(text.c_str(), f);
    fclose(f);
}

// A king and pawns for both colours: a legal position for the edit steps.
static const std::vector<std::string> legalPieces = {"Ke1", "Pa2", "Ph2", "c", "Ke8", "Pa7", "Ph7"};

// Lines of an edit block: "edit", "#", the given piece lines, ".".
static std::vector<std::string> Edit(const std::vector<std::string>& pieces) {
    std::vector<std::string> lines = {"edit", "#"};
    lines.insert(lines.end(), pieces.begin(), pieces.end());
    lines.push_back(".");
    return lines;
}

// Joins several line lists.
static std::vector<std::string> Join(const std::vector<std::vector<std::string>>& parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(OddInput, OneSessionSurvivesEveryKindOfBadInput) {
    // A time_adjust that would make the "time" divisor zero, a pawn worth nothing (no scaling divisor),
    // an over-long key and value, a number past 32 bits.
    const std::string firstIni = "*time_adjust 100\n*pawn_value 0\n*" + std::string(200, 'k') + " " +
                                 std::string(5000, '7') + "\n*rook_value 99999999999999999999\n";
    EngineProcess e = StartEngine({}, firstIni);

    const std::string refused = "Error (invalid position): the engine will not search it\n";
    const std::vector<SessionStep> before = {
        {"commands that need a position, before any game",
         {"xboard", "?", "draw", "undo", "remove", "e2e4", "undo", "analyze", "exit", "ping 1"},
         {"draw declined!", "ERROR: no moves to take back\n", "ERROR: no moves to take back\n", "Undoing move 1. e2-e4",
          "pong 1\n"}},
        {"edit before any game", Join({Edit(legalPieces), {"ping 2"}}), {"pong 2\n"}},
    };
    for (const SessionStep& step : before) RunStep(e, step);

    const std::vector<SessionStep> positions = {
        {"no white king",
         Join({Edit({"Qd1", "c", "Ke8"}), {"go", "e2e4", "ping 3"}}),
         {"tellusererror Illegal position: white has 0 kings\n", refused, "Error (invalid position): ", "pong 3\n"}},
        {"two white kings",
         Join({Edit({"Ke1", "Kd1", "c", "Ke8"}), {"go", "ping 4"}}),
         {"tellusererror Illegal position: white has 2 kings\n", refused, "pong 4\n"}},
        {"white pawn on the last rank",
         Join({Edit({"Ke1", "Pa8", "c", "Ke8"}), {"go", "ping 5"}}),
         {"tellusererror Illegal position: white pawn on rank 8\n", refused, "pong 5\n"}},
        {"black pawn on the first rank",
         Join({Edit({"Ke1", "c", "Ke8", "Ph1"}), {"go", "ping 6"}}),
         {"tellusererror Illegal position: black pawn on rank 1\n", refused, "pong 6\n"}},
        {"side not to move in check",
         Join({Edit({"Ke1", "Re2", "c", "Ke8"}), {"go", "ping 7"}}),
         {"tellusererror Illegal position: the side not to move (black) is in check\n", refused, "pong 7\n"}},
        {"three checkers",
         Join({Edit({"Ke1", "c", "Kh8", "Ra1", "Bb4", "Nd3"}), {"go", "ping 8"}}),
         {"tellusererror Illegal position: white is checked by 3 pieces\n", refused, "pong 8\n"}},
        {"a seventeenth piece",
         Join({Edit({"Ke1", "Qd1", "Ra1", "Rh1", "Bc1", "Bf1", "Nb1", "Ng1", "Pa2", "Pb2",
                     "Pc2", "Pd2", "Pe2", "Pf2", "Pg2", "Ph2", "Qd4", "c",   "Ke8", "Pe7"}),
               {"go"}}),
         {"ERROR: too many pieces in piece 'WQd4'\n", "move "}},
        {"a legal edited position after the refused ones", Join({{"force"}, Edit(legalPieces), {"go"}}), {"move "}},
    };
    for (const SessionStep& step : positions) RunStep(e, step);

    const std::vector<SessionStep> numbers = {
        // With time_adjust 100 the clock line still gives a budget (a fortieth of the clock).
        {"time with time_adjust 100", {"new", "time 400", "e2e4"}, {"time adjust  = 100", "move "}},
        {"numbers past their fields",
         {"force", "sd 99999999999", "sd -5", "st 99999999999999", "st -3", "time -1", "time 99999999999",
          "memory 99999999999", "memory -1", "level 99999999999 99999999999 99999999999", "level -1 -1:-1 -1",
          "ping 99999999999", "ping -99999999999"},
         {"depth set to 255\n", "depth set to 0\n", "pong 2147483647\n", "pong -2147483648\n"}},
        {"missing numbers and words",
         {"sd", "st", "time", "memory", "ping", "name", "result", "variant"},
         {"depth set to", "pong 0\n", "opponent's name is"}},
        {"over-long lines: pieces of 255 characters",
         {std::string(255, ' ') + "ping 9", "variant " + std::string(300, 'v'), std::string(1000, 'e'),
          "name " + std::string(400, 'n'), "ping 10"},
         {"pong 9\n", "Error (unsupported variant):" + std::string(99, 'v') + "\n", "pong 10\n"}},
        {"a game after the odd numbers", {"new", "st 0.05", "e2e4"}, {"move "}},
    };
    for (const SessionStep& step : numbers) RunStep(e, step);

    // A pawn worth more than 1000 (no scaling divisor either); a short fixed time per move.
    WriteIni(e, "*pawn_value 1500\n");
    RunStep(e, {"pawn worth 1500", {"new", "st 0.05", "e2e4"}, {"pawn value   = 1500", "move "}});

    // A game in force mode as long as the stacks allow: the next move is refused and changes nothing,
    // the engine will not search, and a take-back makes room again.
    std::vector<std::string> shuffle = {"new", "force"};
    const char* const cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int ply = 0; ply < MaxGamePlies; ply++) shuffle.push_back(cycle[ply % 4]);
    shuffle.push_back("ping 11");
    size_t start = e.matched;
    RunStep(e, {"a game of the longest length", shuffle, {"pong 11\n"}});
    EXPECT_EQ(e.output.substr(start, e.matched - start).find("Error"), std::string::npos);
    RunStep(e, {"one move too many",
                {"g1f3", "go", "undo"},
                {"Error (game too long): g1", "Error (game too long): no search", "Undoing move"}});
    start = e.matched;
    RunStep(e, {"a move again after the take-back", {"f6g8", "ping 12"}, {"pong 12\n"}});
    EXPECT_EQ(e.output.substr(start, e.matched - start).find("Error"), std::string::npos);

    // Still answering, and a clean end.
    RunStep(e, {"ping after everything", {"ping 99"}, {"pong 99\n"}});
    CloseInput(e);
    EXPECT_EQ(WaitExit(e), 0);
    EXPECT_NE(e.output.find("Allocated move lists: 0\nAllocated path moves: 0\n"), std::string::npos);
    StopEngine(e);
}
