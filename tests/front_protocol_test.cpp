// The protocol as the interface sees it: the engine binary run with scripted input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"

// Feeds scripted lines, arguments and sometimes a velmora.ini text to the engine binary and
// compares what it prints, usually byte for byte. The expected output is put together from shared
// pieces: this banner, the reply to "xboard", the replies under test, and the counters that close
// a session whose input runs out. AfterBanner takes off the first piece, so most tests begin at
// the reply to their first line. Tests that need a running search or a live dialogue wait for a
// given text before the input is closed or the next line is sent. A change to any shared text
// therefore shows up in many tests at once.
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

// Comes out when the input ends but not after "quit", so its presence or absence in an exact
// comparison also tells how the session ended.
static const char* const Counters = "Allocated move lists: 0\nAllocated path moves: 0\n";
// The line "xboard" still gets the console prompt: it is printed before the command runs.
static const std::string XboardStart = "\n> feature done=0\n";

TEST(FrontStartup, EndOfInputPrintsBannerThenCounters) {
    EngineRun r = RunEngine({});
    // The banner already ends in a prompt. With no line to read, no second prompt is printed and
    // the counters follow directly.
    EXPECT_EQ(r.output, std::string(Banner) + Counters);
    EXPECT_EQ(r.status, 0);
}

TEST(FrontStartup, QuitEndsWithoutCounters) {
    // The "ping 1" after "quit" is there to go unanswered: the exact comparison would fail on a
    // "pong 1", so it proves that nothing is read after "quit".
    EngineRun r = RunEngine({"quit", "ping 1"});
    // The console prompt comes before the reply outside xboard mode.
    EXPECT_EQ(r.output, std::string(Banner) + "\n> \nvelmora terminating!\n");
    EXPECT_EQ(r.status, 0);
    // With ics on, the farewell is sent a second time as a "tellics say" line for the server.
    EngineRun ics = RunEngine({"xboard", "ics freechess.org", "quit"});
    EXPECT_EQ(AfterBanner(ics.output), XboardStart + "\nvelmora terminating!\ntellics say velmora terminating!\n");
}

// The list mixes valid size options with a wrong case, trailing letters and a seed that is no
// number. It ends in "-seed" with nothing after it, so looking for the seed's value must not run
// past the last argument.
TEST(FrontStartup, ArgumentsNeverPrintOrFail) {
    // Near misses of --help and --version are unknown arguments too.
    EngineRun r = RunEngine({}, {"-hash-22", "-hash-3", "-HASH-6", "-hash-6x", "-seed", "zz", "-help", "--HELP", "-H",
                                 "--help=1", "-version", "-v", "-V", "--versions", "-seed"});
    EXPECT_EQ(r.output, std::string(Banner) + Counters);
    EXPECT_EQ(r.status, 0);
}

// --help, -h and --version answer for a person at a console and end at once: no banner, no input read.
TEST(FrontStartup, HelpAndVersionAnswerAndExit) {
    // The two input lines are bait: had the loop started, a "pong" would show up in the output.
    const std::string help = RunEngine({"xboard", "ping 1"}, {"--help"}).output;
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with the usage line.
    EXPECT_EQ(help.rfind("Usage: velmora", 0), 0u) << help;
    EXPECT_EQ(help.find("VelMora chess engine"), std::string::npos) << help;
    EXPECT_EQ(help.find("pong"), std::string::npos) << help;
    for (const char* part :
         {"Usage: velmora", "-hash-N", "-seed N", "-h, --help", "--version", "velmora bench", "'N nodes' and 'N nps'",
          "xboard/WinBoard protocol", "It speaks UCI when the first command is \"uci\"",
          "velmora.ini in the working directory at every new game", "README.md"}) {
        // Only fragments are required, so the wording around them may change without breaking the
        // test.
        EXPECT_NE(help.find(part), std::string::npos) << part << " missing in:\n" << help;
    }
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // The complete expected output, so a banner or a reply to the input lines would fail the
        // case.
        std::string output;
    };
    // The text captured from "--help" serves as the expectation for "-h", which ties the two
    // spellings to identical output. In "after other options" the "x" is needed: "-hash-3"
    // swallows the argument behind it, and without the "x" that would be "-h" itself.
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
        // The input would start a game and a search if it were read; the exact comparison shows
        // that none of it is.
        EngineRun r = RunEngine({"xboard", "ping 1", "new", "go"}, c.args);
        EXPECT_EQ(r.output, c.output) << c.name;
        EXPECT_EQ(r.status, 0) << c.name;
    }
    // The argument after a size option is skipped unexamined, --help included: the engine starts.
    EngineRun r = RunEngine({"xboard", "ping 1"}, {"-hash-3", "--help"});
    // The pong proves that the engine went on to its command loop, although "--help" is among the
    // arguments.
    EXPECT_EQ(r.output, std::string(Banner) + XboardStart + "pong 1\n" + Counters);
}

// The answer to "protover 2" with the built-in settings.
static const std::string Features =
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
    "feature smp=1\n"
    "feature name=1\n"
    "feature analyze=1\n"
    "feature exclude=1\n"
    "feature option=\"Hash -spin 10 1 40960\"\n"
    "feature option=\"Clear hash table -button\"\n"
    "feature option=\"Threads -spin 1 1 256\"\n"
    "feature option=\"Resign when lost -check 0\"\n"
    "feature option=\"Resign threshold -spin 900 1 9998\"\n"
    "feature option=\"Resign count -spin 3 1 100\"\n"
    "feature option=\"Propose draws -check 0\"\n"
    "feature option=\"Claim insufficient material -check 0\"\n"
    "feature option=\"Time adjust -spin 60 0 99\"\n"
    "feature option=\"MultiPV -spin 1 1 256\"\n"
    "feature option=\"Skill Level -spin 20 0 20\"\n"
    "feature option=\"Limit strength -check 0\"\n"
    "feature option=\"Strength Elo -spin 1750 800 1750\"\n"
    "feature done=1\n";

TEST(FrontProtocol, FeatureLinesInOrder) {
    EngineRun r = RunEngine({"xboard", "protover 2"});
    // The "feature done=0" that answers "xboard" asks the interface to keep waiting, and the
    // "feature done=1" at the end of the list releases it, so that line has to stay last.
    EXPECT_EQ(AfterBanner(r.output), XboardStart + Features + Counters);
}

// Lines sent after "xboard" (so no prompts) and the exact output they give before the counters.
struct ReplyCase {
    const char* name;
    std::vector<std::string> lines;
    // Stands between the start text and the counters in an exact comparison, so an empty string
    // demands that the lines print nothing at all.
    const char* reply;
};

// The huge numbers are chosen to expose wrapping: 4294967302 is 2^32 + 6 and would turn into depth
// 6 if cut to 32 bits, but 255 is expected. The reply to "sd" shows the clamped number, not the
// stored one: "sd 200" answers 200, while the ClockCommands file's depth test finds -56 (200 -
// 256) in game.searchDepth.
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
        // Each case gets its own run, so flags such as ics or a depth limit can't leak into the
        // next one.
        EngineRun r = RunEngine(lines);
        EXPECT_EQ(AfterBanner(r.output), XboardStart + c.reply + Counters) << c.name;
        EXPECT_EQ(r.status, 0) << c.name;
    }
}

// ---- The settings of the interface's dialog: "option NAME=VALUE" --------------------------------------------

// A refused value gets one error line and changes nothing: a later announcement shows the built-in values.
TEST(FrontProtocol, OptionsRefusedWithOneErrorLine) {
    const struct {
        const char* line;
        // The message ends with the refused line as it was sent, which lets the user see which
        // setting failed. The range cases sit just outside the limits, as 0 and 40961 do for
        // 1..40960, and "option Resign" shows that the beginning of a known name isn't enough.
        const char* error;
    } cases[] = {
        {"option Hash=0", "Error (out of range 1..40960): option Hash=0\n"},
        {"option Hash=40961", "Error (out of range 1..40960): option Hash=40961\n"},
        {"option Hash=99999999999999999999", "Error (out of range 1..40960): option Hash=99999999999999999999\n"},
        {"option Hash=abc", "Error (not a number): option Hash=abc\n"},
        {"option Hash=12x", "Error (not a number): option Hash=12x\n"},
        {"option Hash=", "Error (value required): option Hash=\n"},
        {"option Hash", "Error (value required): option Hash\n"},
        {"option Resign when lost=2", "Error (not 0 or 1): option Resign when lost=2\n"},
        {"option Resign when lost=true", "Error (not 0 or 1): option Resign when lost=true\n"},
        {"option Resign threshold=0", "Error (out of range 1..9998): option Resign threshold=0\n"},
        {"option Resign count=-1", "Error (out of range 1..100): option Resign count=-1\n"},
        {"option Time adjust=100", "Error (out of range 0..99): option Time adjust=100\n"},
        {"option Clear hash table=1", "Error (takes no value): option Clear hash table=1\n"},
        {"option Skill Level=21", "Error (out of range 0..20): option Skill Level=21\n"},
        {"option Skill Level=-1", "Error (out of range 0..20): option Skill Level=-1\n"},
        {"option Limit strength=yes", "Error (not 0 or 1): option Limit strength=yes\n"},
        {"option Strength Elo=799", "Error (out of range 800..1750): option Strength Elo=799\n"},
        {"option Strength Elo=1200.5", "Error (not a number): option Strength Elo=1200.5\n"},
        {"option Elo=1200", "Error (unknown option): option Elo=1200\n"},
        {"option Threads=0", "Error (out of range 1..256): option Threads=0\n"},
        {"option Threads=257", "Error (out of range 1..256): option Threads=257\n"},
        {"option Cores=4", "Error (unknown option): option Cores=4\n"},
        {"option Resign", "Error (unknown option): option Resign\n"},
        {"option", "Error (option name required): option\n"},
        {"option =5", "Error (option name required): option\n"},
    };
    for (const auto& c : cases) {
        // The "protover 2" after the refused line makes the engine announce its current values;
        // comparing them with the unchanged list proves that the refusal had no side effect.
        EngineRun r = RunEngine({"xboard", c.line, "protover 2"});
        EXPECT_EQ(AfterBanner(r.output), XboardStart + c.error + Features + Counters) << c.line;
    }
    // A size given on the command line stays.
    EngineRun r = RunEngine({"xboard", "option Hash=64", "new"}, {"-hash-82"});
    EXPECT_NE(r.output.find("Error (the size given on the command line stays): option Hash=64\n"), std::string::npos)
        << r.output;
    // "-hash-82" means 2^22 = 4194304 entries. Had the dialog's 64 MB won, the table would have
    // 2^21 = 2097152 entries, the most of 20 bytes each that fit.
    EXPECT_NE(r.output.find("(4194304 entries * 20)"), std::string::npos) << r.output;
}

// Accepted values (names in any case, blanks around '=') are in force at once and for the rest of the
// session: every "new" reads velmora.ini again, and they outweigh what it sets, as they outweigh "memory".
TEST(FrontProtocol, OptionsLastForTheSession) {
    // Nearly every value here contradicts what the dialog sets below, so a file that won at "new"
    // would be seen in the announcement. It sets resignation and draw offers to 1, for instance,
    // where the dialog says 0.
    const std::string ini =
        "*use_resign 1\n*resign_score 50\n*resign_count 2\n*use_draw_offer 1\n*time_adjust 70\n"
        "*use_hashsize 164\n*skill_level 12\n*strength_elo 0\n";
    EngineRun r =
        RunEngine({"xboard", "option Resign when lost=0", "option resign THRESHOLD = 450", "option Resign count=7",
                   "option Propose draws=0", "option Claim insufficient material=1", "option Time adjust=95",
                   "option Hash=1", "option Clear hash table", "option Skill Level=4", "option Limit strength=1",
                   "option Strength Elo=900", "memory 164", "new", "new", "protover 2"},
                  {}, ini);
    const std::string out = AfterBanner(r.output);
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    // Both games set up the dialog's table: 2^15 entries are the most that 1 MB holds.
    size_t first = out.find("Initializing transposition table (32768 entries * 20)");
    // This has to stop the test: npos + 1 wraps to 0, so the search for the second table would
    // start over from the beginning. The size follows from 32768 * 20 = 655360 bytes, while 65536
    // * 20 = 1310720 would exceed 1 MB.
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find("Initializing transposition table (32768 entries * 20)", first + 1), std::string::npos) << out;
    // The expectation is the built-in list with only the changed values replaced. "Resign when
    // lost" and "Propose draws" are missing from the changes because the dialog set them to their
    // built-in 0, which must hold against the file's 1.
    std::string expected = Features;
    for (const auto& change : std::vector<std::pair<std::string, std::string>>{
             {"Hash -spin 10", "Hash -spin 1"},
             {"Resign threshold -spin 900", "Resign threshold -spin 450"},
             {"Resign count -spin 3", "Resign count -spin 7"},
             {"Claim insufficient material -check 0", "Claim insufficient material -check 1"},
             {"Time adjust -spin 60", "Time adjust -spin 95"},
             {"Skill Level -spin 20", "Skill Level -spin 4"},
             {"Limit strength -check 0", "Limit strength -check 1"},
             {"Strength Elo -spin 1750", "Strength Elo -spin 900"}}) {
        // The text to replace must occur in Features: if it doesn't, find returns npos and replace
        // throws. Whoever edits a default in the list has to edit it here too.
        expected.replace(expected.find(change.first), change.first.size(), change.second);
    }
    // The games print their own output first, so the comparison starts at the first feature line
    // and runs to the end.
    EXPECT_EQ(out.substr(out.rfind("feature colors=1\n")), expected + Counters);
}

// The game rules the dialog switches: resignation with its threshold and count (also against the file),
// draw offers, and draw claims for insufficient material, in positions where each one decides.
TEST(FrontProtocol, OptionsSwitchTheGameRules) {
    // White is to move in all three positions; the test plays White's move and the engine answers
    // as Black.
    const char* const queens = "8/8/8/3k4/8/8/8/QQ2K3 w - - 0 1";   // the engine (Black) scores about -1970
    const char* const rooks = "4k3/r7/8/8/8/8/R7/4K3 w - - 0 1";    // a rook each
    const char* const knight = "4k3/8/8/8/8/8/8/3NK3 w - - 0 1";    // a lone knight
    const struct {
        const char* name;
        std::vector<std::string> options;
        const char* ini;
        const char* fen;
        const char* move;
        // Texts that must appear carry the newline before them to match a whole line, while
        // "resign\n" for the absent cases has none and so matches more widely.
        const char* shown;   // in the output, or, when absent is set, not in it
        bool absent;
    } cases[] = {
        {"no resignation by default", {}, "", queens, "a1a2", "resign\n", true},
        {"resignation",
         {"option Resign when lost=1", "option Resign count=1"},
         "",
         queens,
         "a1a2",
         "\nresign\n",
         false},
        {"a threshold beyond the score",
         {"option Resign when lost=1", "option Resign count=1", "option Resign threshold=2500"},
         "",
         queens,
         "a1a2",
         "resign\n",
         true},
        {"the file's resignation", {}, "*use_resign 1\n*resign_count 1\n", queens, "a1a2", "\nresign\n", false},
        {"the dialog outweighs the file",
         {"option Resign when lost=0"},
         "*use_resign 1\n*resign_count 1\n",
         queens,
         "a1a2",
         "resign\n",
         true},
        {"no draw offer by default", {}, "", rooks, "a2b2", "offer draw", true},
        {"draw offers", {"option Propose draws=1"}, "", rooks, "a2b2", "\noffer draw\n", false},
        {"no material claim by default", {}, "", knight, "d1c3", "game is a draw", true},
        {"material claims", {"option Claim insufficient material=1"}, "", knight, "d1c3", "\ngame is a draw\n", false},
    };
    for (const auto& c : cases) {
        // The order matters: the options come before "new", which reads the file again, so that
        // their precedence is tested. The position is set after "new" because that command starts
        // a fresh game, and the move comes last since it sets off the search.
        std::vector<std::string> lines = {"xboard"};
        lines.insert(lines.end(), c.options.begin(), c.options.end());
        for (const std::string& line :
             {std::string("new"), "setboard " + std::string(c.fen), std::string("sd 3"), std::string(c.move)})
            lines.push_back(line);
        // The input stays open until the search has ended (its end would stop the search).
        EngineRun r = RunEngineUntil(lines, c.absent ? "\nmove " : c.shown, {"-hash-3"}, std::string(c.ini));
        const std::string out = AfterBanner(r.output);
        // One comparison serves both kinds of case: the text is missing exactly when the case says
        // it should be.
        EXPECT_EQ(out.find(c.shown) == std::string::npos, c.absent) << c.name << ":\n" << out;
        // A mistyped option or a refused position would otherwise let an "absent" case pass for
        // the wrong reason.
        EXPECT_EQ(out.find("Error"), std::string::npos) << c.name << ":\n" << out;
        if (c.absent) {
            // Absence means something only once the engine has answered, so its move must be in
            // the output.
            EXPECT_NE(out.find("\nmove "), std::string::npos) << c.name << ":\n" << out;
        }
    }
}

TEST(FrontProtocol, VariantWordIsCutAt99Characters) {
    std::string word(150, 'v');
    EngineRun r = RunEngine({"xboard", "variant " + word});
    // The 51 letters beyond the cut must vanish silently; the exact match would catch them if they
    // were echoed or taken for another command.
    EXPECT_EQ(AfterBanner(r.output),
              XboardStart + "Error (unsupported variant):" + std::string(99, 'v') + "\n" + Counters);
}

TEST(FrontProtocol, ConsolePromptAfterEveryNonBlankLine) {
    EngineRun r = RunEngine({"ping 3", "", "  ", "ping 4"});
    // Four lines give only two prompts, as the empty line and the one of blanks add none.
    EXPECT_EQ(AfterBanner(r.output), "\n> pong 3\n\n> pong 4\n" + std::string(Counters));
}

TEST(FrontProtocol, LongLinesAreHandledIn255CharacterPieces) {
    // The first piece is 255 characters of an unknown word, ignored before any move; the rest is a command.
    std::string line = std::string(255, 'z') + "ping 5";
    // The split must fall exactly after 255 characters: one less would leave "zping 5" as the
    // second piece, one more "ing 5", and neither is a ping. The 1000 letters make pieces of 255,
    // 255, 255 and 235, all ignored.
    EngineRun r = RunEngine({"xboard", line, std::string(1000, 'z'), "ping 6"});
    EXPECT_EQ(AfterBanner(r.output), XboardStart + "pong 5\npong 6\n" + Counters);
    EXPECT_EQ(r.status, 0);
}

TEST(FrontProtocol, UnknownCommandAfterAMove) {
    // "force" keeps the engine from replying to e2e4. That move is what makes unknown words
    // reportable; before any move they are passed over in silence.
    EngineRun r = RunEngine({"xboard", "new", "force", "e2e4", "0-0", "go", "hint"});
    std::string out = AfterBanner(r.output);
    EXPECT_NE(out.find("Error (unknown command): 0-0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Error (unknown command): hint\n"), std::string::npos) << out;
    // "go" is sent between the two unknown words to check that a real command isn't reported along
    // with them.
    EXPECT_EQ(out.find("Error (unknown command): go"), std::string::npos) << out;
}

// Input echoed in a reply shows bytes below 32, 127 and above as \xHH; printable text, a backslash
// included, is echoed as it came.
TEST(FrontProtocol, EchoedInputEscapesControlAndHighBytes) {
    struct EchoCase {
        std::string line;
        const char* echo;
    };
    // An ambiguous move is echoed as its first two characters, a dash and the next two, each
    // escaped on its own: "e7", ESC, "g" gives "e7-\x1Bg", and the fifth character is dropped. The
    // "h\x41nt" line holds a real backslash, which comes back unchanged and isn't decoded to a
    // letter.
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
    // A move must have been played before the bad lines come, or the unknown words among them
    // would get no error to examine.
    std::vector<std::string> lines = {"xboard", "new", "force", "e2e4"};
    for (const EchoCase& c : cases) lines.push_back(c.line);
    EngineRun r = RunEngine(lines);
    const std::string out = AfterBanner(r.output);
    for (const EchoCase& c : cases) EXPECT_NE(out.find(c.echo), std::string::npos) << c.echo << out;
    // Covers the whole session, so a raw byte that slips out beside a correctly escaped echo is
    // caught as well.
    EXPECT_EQ(FirstUnprintableByte(out), std::string::npos) << out;
}

TEST(FrontProtocol, InteractivePingAndQuit) {
    EngineProcess e = StartEngine({"-hash-3"});
    Send(e, "xboard");
    Send(e, "ping 11");
    // The reply is awaited before the next line is sent, so it has to come out while the input is
    // still open and can't be held back until the engine exits.
    EXPECT_TRUE(WaitFor(e, "pong 11\n"));
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    // Checked after the exit, when no more output can come: "quit" leaves the counters out here
    // too.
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
    // The limit is inclusive: 2^19 * 20 bytes is exactly 10 MB and is accepted. For 200 MB, 2^23
    // entries take 160 MB and 2^24 would need 320. Below 1.25 MB "memory" still gives 2^16
    // entries, whereas the dialog's "Hash=1" goes down to 2^15.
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
        // An empty text selects the call without a file, so that those cases run on the built-in
        // settings.
        EngineRun r = *c.ini ? RunEngine(lines, c.args, std::string(c.ini)) : RunEngine(lines, c.args);
        const std::string line = "Initializing transposition table (" + std::to_string(c.entries) + " entries * 20)";
        const std::string out = AfterBanner(r.output);
        const size_t last = out.rfind("Initializing transposition table");
        // Compares the position of the last table set up with that of the expected line, so the
        // size in force at the end counts. In the case with two "new" commands the first table has
        // another size and is passed over.
        EXPECT_EQ(last, out.find(line)) << lines[1] << ": " << out;
        EXPECT_EQ(r.status, 0);
    }
}
