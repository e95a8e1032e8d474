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
          "xboard/WinBoard protocol", "It speaks UCI when the first command is \"uci\"",
          "velmora.ini in the working directory at every new game", "README.md"}) {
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

// Input echoed in a reply shows bytes below 32, 127 and above as \xHH; printable text, a backslash
// included, is echoed as it came.
TEST(FrontProtocol, EchoedInputEscapesControlAndHighBytes) {
    struct EchoCase {
        std::string line;
        const char* echo;
    };
    const EchoCase cases[] = {
        {"f\x1b[2Jo", "Error (unknown command): f\\x1B[2Jo\n"},
        {"\x1b]0;title\x07", "Error (unknown command): \\x1B]0;title\\x07\n"},
        {"h\\x41nt", "Error (unknown command): h\\x41nt\n"},
        {"e7\x1bg5", "Error (ambiguous move): e7-\\x1Bg\n"},
        {"ca\xc3\xa9\x7f", "Error (ambiguous move): ca-\\xC3\\xA9\n"},
        {"variant x\x01y\x7f", "Error (unsupported variant):x\\x01y\\x7F\n"},
        {"name B\x9bJob", "opponent's name is B\\x9BJob\n"},
        {"told a\x1b\tb", "tellics kibitz a\\x1B\\x09b\n\n"},
        {"setboard 8/8/8/8/8/8/8/7\x01 w - - 0 1",
         "tellusererror Illegal position: bad piece letter '\\x01' in rank 1\n"},
    };
    std::vector<std::string> lines = {"xboard", "new", "force", "e2e4"};
    for (const EchoCase& c : cases) lines.push_back(c.line);
    EngineRun r = RunEngine(lines);
    const std::string out = AfterBanner(r.output);
    for (const EchoCase& c : cases) EXPECT_NE(out.find(c.echo), std::string::npos) << c.echo << out;
    EXPECT_EQ(FirstUnprintableByte(out), std::string::npos) << out;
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

TEST(FrontProtocol, MemoryGivesTheLargestTableWithinIt) {
    // Tables of 2^B entries of 20 bytes; "memory" takes effect at the next "new".
    struct Case {
        std::vector<std::string> lines;   // after "xboard"
        std::vector<std::string> args;
        const char* ini;   // "" for none
        unsigned long entries;
    };
    const Case cases[] = {
        {{"memory 200", "new"}, {}, "", 1ul << 23},    // 160 MB
        {{"memory 64", "new"}, {}, "", 1ul << 21},     // 40 MB
        {{"memory 100", "new"}, {}, "", 1ul << 22},    // 80 MB
        {{"memory 10", "new"}, {}, "", 1ul << 19},     // exactly 10 MB
        {{"memory 1000", "new"}, {}, "", 1ul << 25},   // 640 MB
        {{"memory 1", "new"}, {}, "", 1ul << 16},      // the smallest table, 1.25 MB
        {{"memory -4", "new"}, {}, "", 1ul << 16},     // counts as 0
        {{"new", "memory 64", "new"}, {}, "", 1ul << 21},
        {{"memory", "memory abc", "new"}, {}, "", 1ul << 19},   // unchanged: the default size
        // A size option or the configuration file outweighs "memory".
        {{"memory 200", "new"}, {"-hash-3"}, "", 1ul << 16},
        {{"memory 200", "new"}, {}, "*use_hashsize 22\n", 1ul << 20},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = {"xboard"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        EngineRun r = *c.ini ? RunEngine(lines, c.args, std::string(c.ini)) : RunEngine(lines, c.args);
        const std::string line = "Initializing transposition table (" + std::to_string(c.entries) + " entries * 20)";
        const std::string out = AfterBanner(r.output);
        const size_t last = out.rfind("Initializing transposition table");
        EXPECT_EQ(last, out.find(line)) << lines[1] << ": " << out;
        EXPECT_EQ(r.status, 0);
    }
}
