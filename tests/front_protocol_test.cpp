// The protocol as the interface sees it: the engine binary run with scripted input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"

static const char* const Banner =
    "\nVelMora chess engine v1.23wb KX\n"
    "------------------------------\n"
    "Chess engine begun on 24 january 1995\n"
    "Winboard protocol support added [22-04-10]\n"
    "\n--------\n"
    "\nThis version of VelMora is Winboard only!.\n"
    "\nIt must be loaded into a Winboard compatible\n"
    "\nchess gui interface.\n\n"
    "Type 'quit' to terminate\n\n"
    "\n> ";

static const char* const Counters = "Allocated move lists: 0\nAllocated path moves: 0\n";
// The line "xboard" still gets the console prompt: it is printed before the command runs.
static const std::string XboardStart = "\n> feature done=0\n";

TEST(FrontStartup, EndOfInputPrintsBannerThenCounters) {
    EngineRun r = RunEngine({});
    EXPECT_EQ(r.output, std::string(Banner) + Counters);
    EXPECT_EQ(r.status, 0);
}

TEST(FrontStartup, QuitEndsWithoutCounters) {
    EngineRun r = RunEngine({"quit", "ping 1"});
    // The console prompt comes before the reply outside xboard mode.
    EXPECT_EQ(r.output, std::string(Banner) + "\n> \nvelmora terminating!\n");
    EXPECT_EQ(r.status, 0);
    EngineRun ics = RunEngine({"xboard", "ics freechess.org", "quit"});
    EXPECT_EQ(AfterBanner(ics.output), XboardStart + "\nvelmora terminating!\ntellics say velmora terminating!\n");
}

TEST(FrontStartup, ArgumentsNeverPrintOrFail) {
    // Near misses of --help and --version are unknown arguments too.
    EngineRun r = RunEngine({}, {"-hash-22", "-hash-3", "-HASH-6", "-hash-6x", "-seed", "zz", "-help", "--HELP", "-H",
                                 "--help=1", "-version", "-v", "-V", "--versions", "-seed"});
    EXPECT_EQ(r.output, std::string(Banner) + Counters);
    EXPECT_EQ(r.status, 0);
}

// --help, -h and --version answer for a person at a console and end at once: no banner, no input read.
TEST(FrontStartup, HelpAndVersionAnswerAndExit) {
    const std::string help = RunEngine({"xboard", "ping 1"}, {"--help"}).output;
    EXPECT_EQ(help.rfind("Usage: velmora", 0), 0u) << help;
    EXPECT_EQ(help.find("VelMora chess engine"), std::string::npos) << help;
    EXPECT_EQ(help.find("pong"), std::string::npos) << help;
    for (const char* part :
         {"Usage: velmora", "-hash-N", "-seed N", "-h, --help", "--version", "velmora bench", "'N nodes' and 'N nps'",
          "xboard/WinBoard protocol", "velmora.ini in the working directory at every new game", "README.md"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part << " missing in:\n" << help;
    }
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string output;
    };
    const Case cases[] = {
        {"--help", {"--help"}, help},
        {"-h", {"-h"}, help},
        {"--version", {"--version"}, "VelMora 1.23wb KX\n"},
        {"after other options", {"-seed", "5", "-hash-3", "x", "-h"}, help},
        {"after an unknown argument", {"-x", "--version"}, "VelMora 1.23wb KX\n"},
        {"the first of the two counts", {"--version", "--help"}, "VelMora 1.23wb KX\n"},
        {"the other way round", {"-h", "--version"}, help},
        {"before bench", {"--help", "bench"}, help},
    };
    for (const Case& c : cases) {
        EngineRun r = RunEngine({"xboard", "ping 1", "new", "go"}, c.args);
        EXPECT_EQ(r.output, c.output) << c.name;
        EXPECT_EQ(r.status, 0) << c.name;
    }
    // The argument after a size option is skipped unexamined, --help included: the engine starts.
    EngineRun r = RunEngine({"xboard", "ping 1"}, {"-hash-3", "--help"});
    EXPECT_EQ(r.output, std::string(Banner) + XboardStart + "pong 1\n" + Counters);
}

TEST(FrontProtocol, FeatureLinesInOrder) {
    EngineRun r = RunEngine({"xboard", "protover 2"});
    EXPECT_EQ(AfterBanner(r.output), XboardStart +
                                         "feature colors=1\n"
                                         "feature myname=\"VelMora 1.23wb KX by Q.Dorvane\"\n"
                                         "feature time=1\n"
                                         "feature pause=0\n"
                                         "feature sigint=0\n"
                                         "feature sigterm=0\n"
                                         "feature reuse=0\n"
                                         "feature draw=1\n"
                                         "feature random=0\n"
                                         "feature variants=\"normal\"\n"
                                         "feature setboard=1\n"
                                         "feature ping=1\n"
                                         "feature ics=1\n"
                                         "feature memory=1\n"
                                         "feature name=1\n"
                                         "feature analyze=1\n"
                                         "feature exclude=1\n"
                                         "feature option=\"Hash -spin 10 1 40960\"\n"
                                         "feature option=\"Clear Hash -button\"\n"
                                         "feature option=\"Resign -check 0\"\n"
                                         "feature option=\"Resign threshold -spin 900 1 9998\"\n"
                                         "feature option=\"Resign count -spin 3 1 100\"\n"
                                         "feature option=\"Propose draws -check 0\"\n"
                                         "feature option=\"Claim insufficient material -check 0\"\n"
                                         "feature option=\"Time adjust -spin 60 0 99\"\n"
                                         "feature done=1\n" +
                                         Counters);
}

// Lines sent after "xboard" (so no prompts) and the exact output they give before the counters.
struct ReplyCase {
    const char* name;
    std::vector<std::string> lines;
    const char* reply;
};

static const ReplyCase replyCases[] = {
    {"ping", {"ping 7"}, "pong 7\n"},
    {"ping without a number", {"ping"}, "pong 0\n"},
    {"ping huge", {"ping 99999999999999999999"}, "pong 2147483647\n"},
    {"ping negative", {"ping -12"}, "pong -12\n"},
    {"easy and hard turn pondering off and on without a reply", {"easy", "hard"}, ""},
    {"post and nopost", {"post", "nopost"}, "Thinking output (pv lines) is on\nThinking output (pv lines) is off\n"},
    {"told keeps its newline", {"told hello"}, "tellics kibitz hello\n\ntellics draw\n"},
    {"told without text", {"told"}, "tellics kibitz \ntellics draw\n"},
    {"name", {"name Bob Smith"}, "opponent's name is Bob\n"},
    {"name without a word", {"name"}, "opponent's name is unknown\n"},
    {"name with ics on", {"ics host", "name Bob"}, "opponent's name is Bob\ntellics say Velmora is playing Bob\n"},
    {"name with ics off again", {"ics host", "ics -", "name Bob"}, "opponent's name is Bob\n"},
    {"sd", {"sd 6"}, "\ndepth set to 6\n"},
    {"sd keeps its number in the reply", {"sd 200"}, "\ndepth set to 200\n"},
    {"sd huge is clamped", {"sd 4294967302"}, "\ndepth set to 255\n"},
    {"sd negative is clamped", {"sd -7"}, "\ndepth set to 0\n"},
    {"sd without a number reports the limit", {"sd 6", "sd"}, "\ndepth set to 6\n\ndepth set to 6\n"},
    {"variant normal", {"variant normal"}, ""},
    {"variant other", {"variant suicide"}, "Error (unsupported variant):suicide\n"},
    {"variant missing", {"variant"}, ""},
    {"silent commands",
     {"accepted",   "rejected",     "random",         "computer",     "otim 100",
      "rating 1 2", "whispered x",  "heardkibitz x",  "heardshout x", "heardsshout x",
      "exit",       "force",        "result 1-0 {x}", "white",        "black",
      "?",          "level 40 5 0", "st 5",           "time 100",     "memory 32"},
     ""},
    {"blank lines", {"", "   ", "\t"}, ""},
    {"unknown words before any move", {"0-0", "hint", "bk", "usermove"}, ""},
};

TEST(FrontProtocol, RepliesByteForByte) {
    for (const ReplyCase& c : replyCases) {
        std::vector<std::string> lines = {"xboard"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        EngineRun r = RunEngine(lines);
        EXPECT_EQ(AfterBanner(r.output), XboardStart + c.reply + Counters) << c.name;
        EXPECT_EQ(r.status, 0) << c.name;
    }
}

TEST(FrontProtocol, VariantWordIsCutAt99Characters) {
    std::string word(150, 'v');
    EngineRun r = RunEngine({"xboard", "variant " + word});
    EXPECT_EQ(AfterBanner(r.output),
              XboardStart + "Error (unsupported variant):" + std::string(99, 'v') + "\n" + Counters);
}

TEST(FrontProtocol, ConsolePromptAfterEveryNonBlankLine) {
    EngineRun r = RunEngine({"ping 3", "", "  ", "ping 4"});
    EXPECT_EQ(AfterBanner(r.output), "\n> pong 3\n\n> pong 4\n" + std::string(Counters));
}

TEST(FrontProtocol, LongLinesAreHandledIn255CharacterPieces) {
    // The first piece is 255 characters of an unknown word, ignored before any move; the rest is a command.
    std::string line = std::string(255, 'z') + "ping 5";
    EngineRun r = RunEngine({"xboard", line, std::string(1000, 'z'), "ping 6"});
    EXPECT_EQ(AfterBanner(r.output), XboardStart + "pong 5\npong 6\n" + Counters);
    EXPECT_EQ(r.status, 0);
}

TEST(FrontProtocol, UnknownCommandAfterAMove) {
    EngineRun r = RunEngine({"xboard", "new", "force", "e2e4", "0-0", "go", "hint"});
    std::string out = AfterBanner(r.output);
    EXPECT_NE(out.find("Error (unknown command): 0-0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Error (unknown command): hint\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Error (unknown command): go"), std::string::npos) << out;
}

TEST(FrontProtocol, InteractivePingAndQuit) {
    EngineProcess e = StartEngine({"-hash-3"});
    Send(e, "xboard");
    Send(e, "ping 11");
    EXPECT_TRUE(WaitFor(e, "pong 11\n"));
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    EXPECT_EQ(e.output.find("Allocated"), std::string::npos);
    StopEngine(e);
}
