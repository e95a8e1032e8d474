// The command loop: the engine's turn, protocol commands and the opponent's moves.
#include "frontend/commandloop.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/moveformat.h"
#include "board/position.h"
#include "decimal.h"
#include "eval/evaltables.h"
#include "frontend/display.h"
#include "frontend/echo.h"
#include "frontend/edit.h"
#include "frontend/gamesetup.h"
#include "frontend/input.h"
#include "frontend/lineword.h"
#include "frontend/listen.h"
#include "frontend/moveinput.h"
#include "frontend/result.h"
#include "frontend/rootmoves.h"
#include "frontend/uci.h"
#include "frontend/undo.h"
#include "frontend/xboardoptions.h"
#include "gamecontrol.h"
#include "positionrecord.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "search/worker.h"
#include "settings.h"
#include "version.h"

GameControl game;
char lineBuffer[256];
char wordBuffer[256];

// A command other than blank lines has been handled: after it "uci" does not select the UCI front end.
static int commandSeen = 0;

// "go" after moves: the budget gains GoBonusMs less GoBonusPerMoveMs for each move played.
static const int64_t GoBonusMs = 80;
static const int64_t GoBonusPerMoveMs = 6;
// Milliseconds kept back from the reported clock for sending the move (the overhead of UsableClockMs).
static const int64_t ClockSafetyMargin = 100;
// The shortest budget that the clock's cap leaves.
static const int64_t MinCappedBudget = 10;

// Limits v to [low, high].
static int64_t Clamp(int64_t v, int64_t low, int64_t high) { return v < low ? low : (v > high ? high : v); }

// The text after the line's first word.
static const char* AfterFirstWord(const char* line) {
    const char* p = SkipBlanks(line);
    while (*p && !isspace(static_cast<unsigned char>(*p))) p++;
    return p;
}

// Reads a decimal integer (optional sign) after blanks at *p into *value, clamped to bounds; false if no
// digits. On success *p points past the number.
static bool ReadInteger(const char** p, DecimalBounds bounds, int64_t* value) {
    const char* end = ReadDecimal(SkipBlanks(*p), bounds, value);
    if (end == nullptr) return false;
    *p = end;
    return true;
}

// Whole seconds beyond this are read as this (past every clamp of the clock commands).
static const int64_t MaxWholeSeconds = 1000000000;

// Reads decimal seconds such as "5", "0.5" or ".25" at *p as milliseconds; false if no digits.
static bool ReadSeconds(const char** p, int64_t* milliseconds) {
    const char* s = SkipBlanks(*p);
    int negative = 0;
    if (*s == '+' || *s == '-') negative = (*s++ == '-');
    int64_t whole = 0, fraction = 0, scale = 100;
    int digits = 0;
    if (isdigit(static_cast<unsigned char>(*s))) {
        s = ReadDecimal(s, {0, MaxWholeSeconds}, &whole);
        digits++;
    }
    if (*s == '.') {
        s++;
        while (isdigit(static_cast<unsigned char>(*s))) {
            fraction += (*s - '0') * scale;
            scale /= 10;
            s++;
            digits++;
        }
    }
    if (digits == 0) return false;
    int64_t ms = whole * 1000 + fraction;
    *milliseconds = negative ? -ms : ms;
    *p = s;
    return true;
}

// Sets up the tables and the starting position if no game has been set up yet (as a first "go" does).
// Commands that need a position before the first "new" or "go" set one up first; the force mode is kept,
// so that the engine does not start to play because of it.
static void EnsureGameInitialised() {
    if (game.gameInitialised) return;
    int forceMode = game.forceMode;
    InitAll();
    game.gameInitialised = 1;
    game.forceMode = forceMode;
    // A fixed time per move given before the first game stays in force.
    if (game.fixedTimeMode) game.moveTimeBudget = game.fixedTimeBudget;
}

// The smallest table "memory" gives (2^16 entries, 1.25 MB), also for fewer megabytes.
static const int MinMemoryBits = 16;

// The size choice (log2 of entries) for "memory M": the largest table within M megabytes.
static int MemoryBits(int64_t megabytes) {
    const int bits = TtSizeBitsFor(megabytes);
    return bits < MinMemoryBits ? MinMemoryBits : bits;
}

// Prints the feature lines answering "protover".
static void PrintFeatures() {
    fputs("feature colors=1\n", stdout);
    printf("feature myname=\"VelMora %s by Q.Dorvane\"\n", engineVersion);
    fputs("feature time=1\n", stdout);
    fputs("feature pause=0\n", stdout);
    fputs("feature sigint=0\n", stdout);
    fputs("feature sigterm=0\n", stdout);
    fputs("feature reuse=0\n", stdout);
    fputs("feature draw=1\n", stdout);
    fputs("feature random=0\n", stdout);
    fputs("feature variants=\"normal\"\n", stdout);
    // The interface sends set-up positions as one "setboard" line, with castling and en passant.
    fputs("feature setboard=1\n", stdout);
    fputs("feature ping=1\n", stdout);
    fputs("feature ics=1\n", stdout);
    fputs("feature memory=1\n", stdout);
    fputs("feature smp=1\n", stdout);
    fputs("feature name=1\n", stdout);
    fputs("feature analyze=1\n", stdout);
    fputs("feature exclude=1\n", stdout);
    PrintOptionFeatures();
    fputs("feature done=1\n", stdout);
}

// The budget within the usable part of the engine's clock (UsableClockMs), never cut below MinCappedBudget.
static int64_t WithinClock(int64_t budget) {
    const int64_t cap = UsableClockMs(static_cast<int64_t>(game.engineClock) * 10, ClockSafetyMargin);
    if (budget <= cap || budget <= MinCappedBudget) return budget;
    return cap > MinCappedBudget ? cap : MinCappedBudget;
}

// "time N": the engine's clock in centiseconds, and the budget of the next search from it.
static void CommandTime(const char* args) {
    int64_t clock = 0;
    // "time" without a number changes nothing.
    if (!ReadInteger(&args, {0, INT32_MAX}, &clock)) return;
    game.engineClock = static_cast<int32_t>(clock);
    int64_t budget;
    if (game.fixedTimeMode) {
        // A fixed time per move stays in force; the reported clock only caps it.
        budget = WithinClock(game.fixedTimeBudget);
        if (budget < MinCappedBudget) budget = MinCappedBudget;
    } else {
        // A divisor of zero or below (time_adjust of 100 or more) would fault: the built-in 60 stands in.
        int64_t divisor = 100 - static_cast<int64_t>(game.timeAdjust);
        if (divisor <= 0) divisor = 100 - 60;
        budget = game.levelIncrement + (game.engineClock / divisor) * 10;
        // An increment larger than what is left on the clock, or a large time_adjust, would give a budget
        // past the flag: the increment is only credited after the move, so the budget stays within the clock.
        budget = WithinClock(budget);
    }
    game.moveTimeBudget = static_cast<int32_t>(Clamp(budget, 0, UnlimitedBudgetMs));
}

// Minutes of a "level" base beyond this are read as this.
static const int64_t MaxLevelMinutes = 1000000;

// "level MPS BASE INC": the base as minutes[:seconds], the increment in decimal seconds.
static void CommandLevel(const char* args) {
    game.fixedTimeMode = 0;
    int64_t movesPerSession = 0;
    // Fields that are missing or unreadable leave their values unchanged.
    if (!ReadInteger(&args, {-DecimalLimit, DecimalLimit}, &movesPerSession)) return;
    int64_t minutes = 0;
    if (!ReadInteger(&args, {0, MaxLevelMinutes}, &minutes)) return;
    int64_t baseMs = minutes * 60000;
    if (*args == ':') {
        args++;
        int64_t secondsMs = 0;
        if (ReadSeconds(&args, &secondsMs)) baseMs += Clamp(secondsMs, 0, 1000000000);
    }
    game.engineClock = static_cast<int32_t>(Clamp(baseMs / 10, 0, INT32_MAX));
    int64_t incrementMs = 0;
    if (ReadSeconds(&args, &incrementMs)) {
        game.levelIncrement = static_cast<int32_t>(Clamp(incrementMs, 0, UnlimitedBudgetMs));
    }
}

// "st N": a fixed time of N (decimal) seconds per move.
static void CommandSt(const char* args) {
    int64_t ms = 0;
    // "st" without a number changes nothing.
    if (!ReadSeconds(&args, &ms)) return;
    game.fixedTimeBudget = static_cast<int32_t>(Clamp(ms, 0, UnlimitedBudgetMs));
    game.fixedTimeMode = 1;
    game.moveTimeBudget = game.fixedTimeBudget;
}

// "sd N": the depth limit (its low byte counts, signed) and no time limit.
static void CommandSd(const char* args) {
    int64_t depth = 0;
    if (!ReadInteger(&args, {0, 255}, &depth)) {
        // "sd" without a number only reports the current limit.
        printf("\ndepth set to %d\n", static_cast<int>(static_cast<int8_t>(game.searchDepth & 0xFF)));
        return;
    }
    // Values beyond what the low byte holds are clamped first: 0 to 255.
    int32_t n = static_cast<int32_t>(depth);
    game.searchDepth = static_cast<int8_t>(n & 0xFF);
    game.moveTimeBudget = UnlimitedBudgetMs;
    printf("\ndepth set to %d\n", n);
}

// "setboard FEN": sets up the position, or refuses it leaving everything unchanged.
static void CommandSetboard(const char* args) {
    EnsureGameInitialised();
    char fen[256];
    const char* p = SkipBlanks(args);
    size_t n = 0;
    while (p[n] && p[n] != '\n' && p[n] != '\r' && n + 1 < sizeof fen) {
        fen[n] = p[n];
        n++;
    }
    fen[n] = 0;
    char reason[128];
    reason[0] = 0;
    FenDrops drops;
    if (!SetupFromFen(pos, fen, reason, sizeof reason, &drops)) {
        // Never "Illegal move" or an "Error" line with "llegal": the interface reads those as a claim.
        printf("tellusererror Illegal position: %s\n", EscapedEcho(reason).c_str());
        return;
    }
    // The parts left out, as comment lines that the interface shows or ignores.
    for (int i = 0; i < drops.count; i++) printf("# setboard: FEN %s\n", drops.text[i]);
    game.moveNumber = 0;
    game.positionEdited = 1;
    game.positionInvalid = 0;
    AgeTranspositionTable();
    ForgetRootMoves();
}

// Handles the word "a2a3" while no move has been counted: the set-up marker for Black to move, but only in
// force mode and when "edit" comes next (the interface's "new, force, a2a3, edit"); otherwise the move.
static void CommandA2a3() {
    if (game.forceMode && !game.analyzeMode) {
        // Not while analysing: waiting for the next line would hold back the analysis of the move.
        char nextLine[256];
        if (PeekInputLine(nextLine, sizeof nextLine)) {
            char next[256];
            if (ReadLineWord(nextLine, next, sizeof next) && strcmp(next, "edit") == 0) {
                game.blackToMoveMarker = 1;
                return;
            }
        }
    }
    EnsureGameInitialised();
    ParseMove(wordBuffer);
}

// "quit": the farewell lines; the loop ends without the exit counters.
static void CommandQuit() {
    fputs("\nvelmora terminating!\n", stdout);
    if (game.icsMode) fputs("tellics say velmora terminating!\n", stdout);
    game.quitRequested = 1;
}

// "go": the engine plays the side to move; after moves, the budget shrinks with the move number.
static void CommandGo() {
    EnsureGameInitialised();
    game.engineSide = pos.sideToMove;
    game.forceMode = 0;
    if (game.moveNumber > 0) {
        game.moveNumber = game.moveNumber / 2 + (game.engineSide == Black ? 1 : 0);
        int64_t budget = static_cast<int64_t>(game.moveTimeBudget) + GoBonusMs - GoBonusPerMoveMs * game.moveNumber;
        // The extra time stays within the reported clock; "sd" keeps its unlimited budget.
        if (game.engineClock > 0 && game.moveTimeBudget < UnlimitedBudgetMs) budget = WithinClock(budget);
        game.moveTimeBudget = static_cast<int32_t>(Clamp(budget, 0, UnlimitedBudgetMs));
    }
}

// "variant V": only "normal" is played; a word longer than 99 characters is cut, no word counts as "normal".
static void CommandVariant(const char* args) {
    char variant[100];
    if (ReadLineWord(args, variant, sizeof variant) && strcmp(variant, "normal") != 0) {
        printf("Error (unsupported variant):%s\n", EscapedEcho(variant).c_str());
    }
}

// "memory M": the table size for M megabytes at the next "new", unless a command-line option or use_hashsize
// chose one. Without a number nothing changes; a negative one counts as 0.
static void CommandMemory(const char* args) {
    int64_t megabytes = 0;
    if (!game.hashSizeChosen && ReadInteger(&args, {0, INT32_MAX}, &megabytes))
        game.hashSizeBits = MemoryBits(megabytes);
}

// "cores N": the search's thread count from the next search on, unless the dialog's Threads or the
// configuration file's "threads" key chose one; a count outside 1 .. MaxSearchThreads or no number is refused
// and the count stays.
static void CommandCores(const char* args) {
    int64_t threads = 0;
    char given[32] = "";
    ReadLineWord(args, given, sizeof given);
    if (!ReadInteger(&args, {-DecimalLimit, DecimalLimit}, &threads) || threads < MinSearchThreads ||
        threads > MaxSearchThreads) {
        printf("Error (cores must be %d to %d; it stays %d): cores %s\n", MinSearchThreads, MaxSearchThreads,
               RequestedSearchThreads(), EscapedEcho(given).c_str());
        return;
    }
    if (!settings.threadsFromFile && !game.threadsChosen) RequestSearchThreads(static_cast<int>(threads));
}

// "ics HOST" turns the relay lines on, "ics -" off.
static void CommandIcs() { game.icsMode = (strlen(lineBuffer) > 4 && lineBuffer[4] == '-') ? 0 : 1; }

// "told TEXT": relays the text and a draw offer to the chess server.
static void CommandTold() {
    const char* text = strlen(lineBuffer) > 5 ? lineBuffer + 5 : "";
    // Quirk: the text keeps the line end it came with, so a blank line follows the relay; that line end is
    // written as it came, the rest escaped as every echo of input is.
    size_t body = strlen(text);
    while (body > 0 && (text[body - 1] == '\n' || text[body - 1] == '\r')) body--;
    printf("tellics kibitz %s%s\n", EscapedEcho(std::string(text, body).c_str()).c_str(), text + body);
    fputs("tellics draw\n", stdout);
}

// "new": a new game with the engine playing Black; a fresh process's game when the interface keeps the process.
static void CommandNew() {
    game.gameInitialised = 1;
    if (game.reuseRejected) InitFreshGame();
    else InitAll();
    game.forceMode = 0;
    game.engineSide = Black;
    game.moveNumber = 0;
    game.fixedTimeMode = 0;
    ForgetRootMoves();
    if (game.icsMode) fputs("tellics say Thanks for playing me!\n", stdout);
}

// "edit": the position editor, on the start position before the first game.
static void CommandEdit() {
    EnsureGameInitialised();
    EditPosition();
    AgeTranspositionTable();
    ForgetRootMoves();
}

// "undo" (count "") and "remove" (count "2"): moves taken back.
static void CommandTakeBack(const char* count) {
    EnsureGameInitialised();
    TakeBack(count);
    ForgetRootMoves();
}

// A move word: the opponent's move, or one typed in force mode.
static void CommandMove() {
    EnsureGameInitialised();
    ParseMove(wordBuffer);
}

// "white" and "black": the engine's colour, swapped unless book thinking is on or the position was edited.
static void CommandColour(uint8_t named) {
    const bool swapped = !settings.bookThinker && !game.positionEdited;
    game.engineSide = swapped ? static_cast<uint8_t>(named ^ 1) : named;
}

// "force" and "result": the engine stops playing.
static void CommandForce() {
    game.engineSide = Black;
    game.forceMode = 1;
}

// "ping N": "pong N"; without a number "pong 0".
static void CommandPing(const char* args) {
    int64_t n = 0;
    ReadInteger(&args, {INT32_MIN, INT32_MAX}, &n);
    printf("pong %d\n", static_cast<int>(n));
}

// "name X": the opponent's name, "unknown" without a word.
static void CommandName(const char* args) {
    char name[256];
    if (!ReadLineWord(args, name, sizeof name)) strcpy(name, "unknown");
    const std::string shown = EscapedEcho(name);
    printf("opponent's name is %s\n", shown.c_str());
    if (game.icsMode) printf("tellics say Velmora is playing %s\n", shown.c_str());
}

// "analyze": analysis of the current position, Black to move after the set-up marker.
static void CommandAnalyze() {
    EnsureGameInitialised();
    game.analyzeMode = 1;
    // Quirk: the set-up marker gives the move to Black only here, and only before the first move, since
    // taking back a move after such a change would corrupt the board.
    if (game.blackToMoveMarker && pos.ply == 0) SetSideToMove(pos, Black);
    // The side change can leave the side not to move in check, its king capturable: refuse such a position.
    char why[128];
    if (game.blackToMoveMarker && !game.positionInvalid && !CheckPositionLegal(pos, why, sizeof why)) {
        game.positionInvalid = 1;
        printf("tellusererror Illegal position: %s\n", why);
    }
}

// "exit": analysis ends, and with it any restriction of its root moves.
static void CommandExit() {
    game.analyzeMode = 0;
    ForgetRootMoves();
}

// "exclude" and "include": the root moves of the current position that searches of it may play.
static void CommandRootMoves(bool include, const char* args) {
    EnsureGameInitialised();
    RestrictRootMoves(include, args);
}

// "?": the engine moves now.
static void CommandMoveNow() {
    game.moveNowRequested = 1;
    searchStop.store(1);
}

// "post" and "nopost": thinking lines on, or off with the board drawn after each engine move instead.
static void CommandPost(bool on) {
    game.postThinking = on ? 1 : 0;
    game.boardAfterMove = on ? 0 : 1;
    fputs(on ? "Thinking output (pv lines) is on\n" : "Thinking output (pv lines) is off\n", stdout);
}

// "xboard": the interface drives the engine; no console prompt from here on.
static void CommandXboard() {
    game.xboardMode = 1;
    fputs("feature done=0\n", stdout);
}

// "rejected FEATURE": of the features the engine announced, only the refusal of "reuse=0" changes anything.
static void CommandRejected(const char* args) {
    char feature[256];
    if (ReadLineWord(args, feature, sizeof feature) && strcmp(feature, "reuse") == 0) game.reuseRejected = 1;
}

// Words the engine accepts and does nothing with: the interface's answers and notices, and the relay lines
// of the chess server.
static bool IsIgnoredWord(const char* word) {
    static const char* const ignored[] = {"accepted", "random",      "computer",   "otim",       "whispered",
                                          "rating",   "heardkibitz", "heardshout", "heardsshout"};
    for (const char* w : ignored)
        if (strcmp(word, w) == 0) return true;
    return false;
}

// True when word is the command name.
static bool Is(const char* word, const char* name) { return strcmp(word, name) == 0; }

// Carries out the command of the current line, else plays the opponent's move; returns false when the loop
// must end ("quit").
static bool ExecuteCommand(const char* word) {
    const char* args = AfterFirstWord(lineBuffer);
    if (Is(word, "quit")) {
        CommandQuit();
        return false;
    }
    if (Is(word, "exit")) CommandExit();
    else if (Is(word, "go")) CommandGo();
    else if (Is(word, "sd")) CommandSd(args);
    else if (Is(word, "protover")) PrintFeatures();
    else if (Is(word, "variant")) CommandVariant(args);
    else if (Is(word, "memory")) CommandMemory(args);
    else if (Is(word, "cores")) CommandCores(args);
    else if (Is(word, "ics")) CommandIcs();
    else if (Is(word, "told")) CommandTold();
    else if (Is(word, "rejected")) CommandRejected(args);
    else if (IsIgnoredWord(word)) return true;
    else if (Is(word, "new")) CommandNew();
    else if (Is(word, "edit")) CommandEdit();
    else if (Is(word, "white")) CommandColour(White);
    else if (Is(word, "black")) CommandColour(Black);
    else if (game.moveNumber == 0 && Is(word, "a2a3")) CommandA2a3();
    else if (Is(word, "force") || Is(word, "result")) CommandForce();   // the result text itself is not used
    else if (Is(word, "draw")) AnswerDrawOffer();
    else if (Is(word, "st")) CommandSt(args);
    else if (Is(word, "undo")) CommandTakeBack("");
    else if (Is(word, "remove")) CommandTakeBack("2");
    else if (Is(word, "ping")) CommandPing(args);
    else if (Is(word, "name")) CommandName(args);
    else if (Is(word, "analyze")) CommandAnalyze();
    else if (Is(word, "time")) CommandTime(args);
    else if (Is(word, "level")) CommandLevel(args);
    else if (Is(word, "easy") || Is(word, "hard")) game.ponderOn = Is(word, "hard");
    else if (Is(word, "?")) CommandMoveNow();
    else if (Is(word, "post") || Is(word, "nopost")) CommandPost(Is(word, "post"));
    else if (Is(word, "xboard")) CommandXboard();
    else if (Is(word, "setboard")) CommandSetboard(args);
    else if (Is(word, "exclude") || Is(word, "include")) CommandRootMoves(Is(word, "include"), args);
    else if (Is(word, "option")) CommandOption(args);
    // The status request of analysis; outside analysis "." is a move word.
    else if (game.analyzeMode && Is(word, ".")) PrintAnalysisStatus();
    // No character a move cannot hold: the opponent's move (or one typed in force mode).
    else if (LineMayBeMove(lineBuffer, word)) CommandMove();
    else if (game.moveNumber != 0) printf("Error (unknown command): %s\n", EscapedEcho(word).c_str());
    return true;
}

// What the engine's turn asks of the loop next.
enum TurnOutcome { TurnAgain, TurnReadInput, TurnEndLoop };

static TurnOutcome PlaySearchResult(const Move& move);

// The engine's turn: endgame switch, material review, search, result rules, and the move.
static TurnOutcome EngineTurn() {
    // Guards: a position the search must not touch, or a game as long as the stacks allow.
    if (game.positionInvalid || pos.ply >= MaxGamePlies) {
        if (game.positionInvalid) {
            fputs("Error (invalid position): the engine will not search it\n", stdout);
        } else {
            printf("Error (game too long): no search after %d plies\n", MaxGamePlies);
        }
        game.forceMode = 1;
        return TurnReadInput;
    }
    // An analysis restricted to no root move waits until a move is included.
    if (!PrepareRootFilter()) return TurnReadInput;
    // 2. Endgame switch, at most once in the life of the process.
    if (game.analyzeMode == 0) SwitchToEndgameIfDue(pos);
    // 3. Material review once the game is under way.
    if (game.moveNumber > 0) ReviewMaterial();
    // 4. The search, to the low byte of the depth limit taken as signed, hearing input as it runs.
    Move move = Move{0, 0, 0, 0, 0};
    int16_t score = game.lastScore;
    ClearPonderPrediction();
    StartListening(false, HandleLineDuringSearch);
    Think(pos, static_cast<int8_t>(game.searchDepth & 0xFF), &move, &score);
    rootMoveFilterCount = 0;
    StopListening();
    // A line that allows no move ended the search: it is read next, and the score is not the game's.
    if (SearchAbandoned()) return TurnReadInput;
    game.lastScore = score;
    return PlaySearchResult(move);
}

// The engine's turn after its search (steps 5 to 8): result rules, then the move announced and played.
static TurnOutcome PlaySearchResult(const Move& move) {
    // 5. No move (mate or stalemate on the board): wait for input.
    if (move.from == NoSquare) return TurnReadInput;
    // 6. Analysis plays nothing. The next line is read: at once when it stopped the search, else the
    //    loop waits for one instead of searching the same position again.
    if (game.analyzeMode) return TurnReadInput;
    // 7. Resignation, then the draw claim; either ends the loop.
    if (ApplyResignRule() || ApplyDrawClaimRule()) {
        game.engineSide = Black;
        game.forceMode = 1;
        return TurnEndLoop;
    }
    // 8. Announce the move.
    FormatMove(pos, move, wordBuffer);
    printf("move %s\n", wordBuffer);
    if (game.icsMode) printf("tellics whisper kibitz %s\n", wordBuffer);
    printf("\nbest move score = %0.2f\n", game.lastScore / 100.0);
    if (game.icsMode) printf("tellics whisper kibitz best move score = %0.2f\n", game.lastScore / 100.0);
    if (game.lastScore == MateAtOnceScore) {
        // Mate at once: announced with its result line, not played; the engine stops playing.
        fputs("\ncomputer mates\n", stdout);
        PrintResultLine(MateBy(pos.sideToMove));
        game.engineSide = Black;
        game.forceMode = 1;
        return TurnAgain;
    }
    ApplyDrawOfferRule();
    MakeMove(pos, move);
    NotePonderPrediction(expectedReply);
    if (game.analyzeMode == 0 && game.boardAfterMove) ShowBoard();
    return TurnAgain;
}

// The opponent's turn with pondering on: the ponder search, and the engine's move when it predicted right.
static TurnOutcome PonderTurn() {
    Move move = Move{0, 0, 0, 0, 0};
    int16_t score = game.lastScore;
    if (PonderOnOpponentTime(&move, &score, HandleLineDuringSearch) != PonderOutcome::Hit) return TurnReadInput;
    game.lastScore = score;
    return PlaySearchResult(move);
}

// Handles the line in lineBuffer (steps 10 to 14); returns false when the loop must end.
static bool HandleLine() {
    // 10. Lines of blanks are ignored.
    if (IsBlankLine(lineBuffer)) return true;
    // "uci" as the first command: the whole session speaks UCI.
    if (!commandSeen && IsUciRequest(lineBuffer)) {
        UciSession();
        return false;
    }
    commandSeen = 1;
    // 11. The console prompt.
    if (!game.xboardMode) fputs("\n> ", stdout);
    // 12. The first word.
    ReadLineWord(lineBuffer, wordBuffer, sizeof wordBuffer);
    // 13-14. The command of that name, else a move, else an unknown command.
    return ExecuteCommand(wordBuffer);
}

void HandleLineDuringSearch(const char* line) {
    snprintf(lineBuffer, sizeof lineBuffer, "%s", line);
    HandleLine();
}

// Runs until end of input, a resignation, a draw claim or "quit".
void CommandLoop() {
    game.forceMode = 1;
    // The loop reads its stream afresh: nothing of an earlier loop's stream is left over.
    ResetInputBuffer();
    commandSeen = 0;
    // A status request or ping answered after a finished analysis search starts no new search of the same
    // position.
    bool statusAnswered = false;
    for (;;) {
        // 1. The engine's turn: its colour to move outside force mode, or analysis.
        int engineToMove = (game.engineSide == pos.sideToMove && game.forceMode == 0) || game.analyzeMode;
        if (engineToMove && !statusAnswered) {
            TurnOutcome outcome = EngineTurn();
            if (outcome == TurnEndLoop) return;
            if (outcome == TurnAgain) continue;
        } else if (!engineToMove) {
            // The opponent's turn: with pondering on, think until the next line decides.
            TurnOutcome outcome = PonderTurn();
            if (outcome == TurnEndLoop) return;
            if (outcome == TurnAgain) continue;
        }
        // 9. One line of at most 255 characters; a longer line comes in pieces.
        if (!ReadInputLine(lineBuffer, sizeof lineBuffer)) return;
        if (!HandleLine()) return;
        statusAnswered = game.analyzeMode && (IsStatusRequest(lineBuffer) || IsPingRequest(lineBuffer) ||
                                              (statusAnswered && IsBlankLine(lineBuffer)));
    }
}
