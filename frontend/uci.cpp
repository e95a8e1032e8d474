// The UCI front end: identification and options, positions, searches with their limits and clocks, and
// the lines heard while a search runs. The position record, search, table and time rules are the ones the
// xboard loop uses; none of its game rules (resignation, draws, results) runs here.
#include "frontend/uci.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/moveformat.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "coreoutput.h"
#include "decimal.h"
#include "eval/evaltables.h"
#include "frontend/echo.h"
#include "frontend/gamesetup.h"
#include "frontend/input.h"
#include "frontend/result.h"
#include "frontend/ucireport.h"
#include "gamecontrol.h"
#include "positionrecord.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "searchinput.h"
#include "settings.h"
#include "version.h"

static const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Longest line taken whole: a position with a game as long as the engine keeps, six characters a move.
static const int UciLineSize = 6 * MaxGamePlies + 4096;
// Lines that arrive during a search and wait for its end; further ones are dropped (and named), so that a
// "stop" after them is still heard.
static const size_t MaxHeldLines = 64;

// Options.
static const int HashDefaultMb = 10;
static const int HashMinMb = 1;
static const int HashMaxMb = 40960;   // 2^31 entries of 20 bytes: the most the 32-bit indices reach
static const int OverheadDefaultMs = 30;
static const int OverheadMaxMs = 5000;

// Clock values beyond these are taken as these (milliseconds, moves).
static const int64_t MaxClockMs = 1000000000;
static const int64_t MaxMovesToGo = 10000;
// Deepest "go perft": the count runs to its end without reading the input. The start position's takes about a
// minute at 7 plies and days at 10; the deepest counts are for endgames of a few pieces.
static const int MaxPerftDepth = 12;

static char commandLine[UciLineSize];   // the line being handled
static char searchLine[UciLineSize];    // a line read while searching
static std::deque<std::string> heldLines;

static int hashMegabytes = HashDefaultMb;
static int hashBitsChosen = 0;   // size choice of "setoption name Hash"; 0: none made
static int64_t moveOverheadMs = OverheadDefaultMs;
// The check options: the interface's statements, which change no search (pondering is "go ponder"; an
// analysis is searched as any other search, there being no book or game rule to switch off).
static bool ponderOption = false;
static bool analyseModeOption = false;
// The strength options given this session, which outweigh velmora.ini's skill_level and strength_elo.
struct UciStrength {
    bool levelGiven = false, limitGiven = false, eloGiven = false;
    bool limit = false;
    int64_t level = FullSkillLevel, elo = MaxLimitedElo;
};
static UciStrength uciStrength;

// The position as its last "position" command gave it: the base and the move words played from it.
static std::string positionBase;
static std::vector<std::string> playedWords;
// Why the last "position" command was refused ("" when it was taken): "go" then searches nothing.
static std::string positionRejection;
// The evaluation and rule state right after the last "ucinewgame": every search starts from it.
static RuleState freshRules;

// The running search.
static int searching = 0;
static int stopRequested = 0;
static int pondering = 0;   // "go ponder" until "ponderhit"
static int quitRequested = 0;
static int endOfInput = 0;

// The time limits of a search that is not pondering, and of a ponder search after its ponderhit.
struct TimedLimits {
    int64_t budget;
    int fixedTime;
    int64_t clockMs;
    int untilStopped;
};
static TimedLimits ponderLimits = {0, 0, 0, 0};

// ---- Words and numbers ----------------------------------------------------------------------------------

// Copies the next blank-separated word at *p into out (cut to size - 1 characters); false when none is left.
static bool NextWord(const char** p, char* out, size_t size) {
    const char* s = *p;
    while (*s && isspace(static_cast<unsigned char>(*s))) s++;
    size_t n = 0;
    while (*s && !isspace(static_cast<unsigned char>(*s))) {
        if (n + 1 < size) out[n++] = *s;
        s++;
    }
    out[n] = 0;
    *p = s;
    return n > 0;
}

// Reads word as a whole decimal integer (optional sign) into *value, clamped to bounds; *inRange (when given)
// tells whether it lay within them. False when the word is not such a number.
static bool ParseInteger(const char* word, DecimalBounds bounds, int64_t* value, bool* inRange = nullptr) {
    const char* end = ReadDecimal(word, bounds, value, inRange);
    return end != nullptr && *end == '\0';
}

// v bounded to [low, high].
static int64_t Clamp(int64_t v, int64_t low, int64_t high) { return v < low ? low : (v > high ? high : v); }

// True when the two words agree ignoring case.
static bool SameWord(const char* a, const char* b) {
    while (*a && *b && tolower(static_cast<unsigned char>(*a)) == tolower(static_cast<unsigned char>(*b))) a++, b++;
    return *a == 0 && *b == 0;
}

// ---- Input ----------------------------------------------------------------------------------------------

// Reads one line into buffer without its line end, piece by piece; false at end of input. A line longer
// than the buffer is read to its end and dropped with one "info string" line, and buffer is then empty.
static bool ReadLine(char* buffer, int size) {
    char piece[InputPieceLength + 1];
    int length = 0;
    bool tooLong = false;
    bool any = false;
    while (ReadInputLine(piece, sizeof piece)) {
        any = true;
        const int n = static_cast<int>(strlen(piece));
        if (!tooLong && length + n < size) {
            memcpy(buffer + length, piece, static_cast<size_t>(n));
            length += n;
        } else {
            tooLong = true;
        }
        if (n > 0 && piece[n - 1] == '\n') break;
        if (n < InputPieceLength) break;   // end of input, or a NUL byte that ends the piece early
    }
    if (!any) return false;
    if (tooLong) {
        printf("info string line longer than %d characters ignored\n", size - 2);
        length = 0;
    }
    while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) length--;
    buffer[length] = 0;
    return true;
}

// The next line to handle: one held back during a search first, else one read; false at end of input.
static bool NextLine() {
    if (!heldLines.empty()) {
        snprintf(commandLine, sizeof commandLine, "%s", heldLines.front().c_str());
        heldLines.pop_front();
        return true;
    }
    if (endOfInput) return false;
    return ReadLine(commandLine, sizeof commandLine);
}

// ---- Set-up ---------------------------------------------------------------------------------------------

// The text the core writes while InitAll runs in a UCI session.
static std::string setupReport;

// Keeps the core's text for InitialiseWithReport.
static void KeepSetupText(const char* text) { setupReport += text; }

// Nothing to pass on: the report is read when InitAll is done.
static void KeepSetupFlush() {}

// Runs InitFreshGame with its report kept off the output: the configuration file's report lines come back as
// "info string" lines, the table's set-up lines are left out. The report is read in pieces of at most
// ReportPieceLength characters, a longer line in several.
static void InitialiseWithReport() {
    static constexpr size_t ReportPieceLength = 511;
    setupReport.clear();
    coreOutput = CoreOutput{KeepSetupText, KeepSetupFlush};
    InitFreshGame();
    coreOutput = standardOutput;
    for (size_t start = 0; start < setupReport.size();) {
        size_t end = setupReport.find('\n', start);
        end = end == std::string::npos ? setupReport.size() : end + 1;
        if (end - start > ReportPieceLength) end = start + ReportPieceLength;
        std::string piece = setupReport.substr(start, end - start);
        start = end;
        piece.erase(piece.find_first_of("\r\n") == std::string::npos ? piece.size() : piece.find_first_of("\r\n"));
        const char* p = piece.c_str();
        while (*p == ' ') p++;
        if (strncmp(p, "[velmora]", 9) == 0 || strstr(p, "ERROR") != nullptr) printf("info string %s\n", p);
    }
    setupReport.clear();
}

// A new game: what "new" resets (tables, keys, history, position), without the xboard replies.
static void NewGame() {
    InitialiseWithReport();
    game.gameInitialised = 1;
    game.forceMode = 0;
    game.engineSide = Black;
    game.moveNumber = 0;
    game.fixedTimeMode = 0;
    // "setoption name Hash" outweighs the configuration file's use_hashsize.
    if (hashBitsChosen != 0 && nrTtBits + 1 != hashBitsChosen) {
        game.hashSizeBits = hashBitsChosen;
        if (!ResizeTranspositionTable(hashBitsChosen)) printf("info string Hash: no memory for %d MB\n", hashMegabytes);
    }
    positionBase = "startpos";
    playedWords.clear();
    positionRejection.clear();
    SaveRuleState(&freshRules);
}

// Starts a new game unless one has been set up.
static void EnsureGameReady() {
    if (!game.gameInitialised) NewGame();
}

// ---- Identification and options -------------------------------------------------------------------------

// The answer to "uci": the identification, the options, "uciok".
static void PrintIdentification() {
    printf("id name Velmora %s\n", engineVersion);
    fputs("id author Q.Dorvane\n", stdout);
    printf("option name Hash type spin default %d min %d max %d\n", HashDefaultMb, HashMinMb, HashMaxMb);
    fputs("option name Clear Hash type button\n", stdout);
    printf("option name Threads type spin default %d min %d max %d\n", MinSearchThreads, MinSearchThreads,
           MaxSearchThreads);
    printf("option name MultiPV type spin default %d min %d max %d\n", MinMultiPvLines, MinMultiPvLines,
           MaxMultiPvLines);
    fputs("option name Ponder type check default false\n", stdout);
    printf("option name Move Overhead type spin default %d min 0 max %d\n", OverheadDefaultMs, OverheadMaxMs);
    fputs("option name UCI_AnalyseMode type check default false\n", stdout);
    fputs("option name UCI_LimitStrength type check default false\n", stdout);
    printf("option name UCI_Elo type spin default %d min %d max %d\n", MaxLimitedElo, MinLimitedElo, MaxLimitedElo);
    printf("option name Skill Level type spin default %d min %d max %d\n", FullSkillLevel, MinSkillLevel,
           FullSkillLevel);
    fputs("uciok\n", stdout);
}

// Reads value as a spin value within [low, high]; else one "info string" line, which names the value that
// stays (current), and false.
static bool SpinValue(const char* name, const char* value, int64_t low, int64_t high, int64_t current, int64_t* out) {
    bool inRange = false;
    if (!ParseInteger(value, {low, high}, out, &inRange)) {
        printf("info string %s: value '%s' is not a number; it stays %lld\n", name, EscapedEcho(value).c_str(),
               static_cast<long long>(current));
        return false;
    }
    if (!inRange) {
        printf("info string %s: value %s is out of range %lld..%lld; it stays %lld\n", name, value,
               static_cast<long long>(low), static_cast<long long>(high), static_cast<long long>(current));
        return false;
    }
    return true;
}

// Reads value as a check value, "true" or "false" in any case, into *option and returns true; else one
// "info string" line, false, and the option stays as it was.
static bool CheckValue(const char* name, const char* value, bool* option) {
    if (SameWord(value, "true") || SameWord(value, "false")) {
        *option = SameWord(value, "true");
        return true;
    }
    printf("info string %s: value '%s' is neither true nor false; it stays %s\n", name, EscapedEcho(value).c_str(),
           *option ? "true" : "false");
    return false;
}

// Applies one option; name and value as given (the value may be empty).
static void ApplyOption(const char* name, const char* value) {
    int64_t v = 0;
    if (SameWord(name, "Hash")) {
        if (!SpinValue("Hash", value, HashMinMb, HashMaxMb, hashMegabytes, &v)) return;
        if (!ResizeTranspositionTable(TtSizeBitsFor(v))) {
            printf("info string Hash: no memory for %lld MB; the table stays as it was\n", static_cast<long long>(v));
            return;
        }
        hashMegabytes = static_cast<int>(v);
        hashBitsChosen = nrTtBits + 1;   // the size in use, which a harness may have limited
        game.hashSizeBits = hashBitsChosen;
        game.hashSizeChosen = 1;
    } else if (SameWord(name, "Threads")) {
        if (SpinValue("Threads", value, MinSearchThreads, MaxSearchThreads, RequestedSearchThreads(), &v))
            RequestSearchThreads(static_cast<int>(v));
    } else if (SameWord(name, "MultiPV")) {
        if (SpinValue("MultiPV", value, MinMultiPvLines, MaxMultiPvLines, multiPvLines, &v))
            multiPvLines = static_cast<int>(v);
    } else if (SameWord(name, "Clear Hash")) {
        ClearTranspositionTable();
    } else if (SameWord(name, "Ponder")) {
        CheckValue("Ponder", value, &ponderOption);
    } else if (SameWord(name, "Move Overhead")) {
        if (SpinValue("Move Overhead", value, 0, OverheadMaxMs, moveOverheadMs, &v)) moveOverheadMs = v;
    } else if (SameWord(name, "UCI_AnalyseMode")) {
        CheckValue("UCI_AnalyseMode", value, &analyseModeOption);
    } else if (SameWord(name, "UCI_LimitStrength")) {
        if (CheckValue("UCI_LimitStrength", value, &uciStrength.limit)) uciStrength.limitGiven = true;
    } else if (SameWord(name, "UCI_Elo")) {
        if (SpinValue("UCI_Elo", value, MinLimitedElo, MaxLimitedElo, uciStrength.elo, &v)) {
            uciStrength.elo = v;
            uciStrength.eloGiven = true;
        }
    } else if (SameWord(name, "Skill Level")) {
        if (SpinValue("Skill Level", value, MinSkillLevel, FullSkillLevel, uciStrength.level, &v)) {
            uciStrength.level = v;
            uciStrength.levelGiven = true;
        }
    } else {
        printf("info string unknown option '%s'\n", EscapedEcho(name).c_str());
    }
}

// "setoption name N [value V]": names and values of several words are joined by single blanks.
static void CommandSetoption(const char* args) {
    std::string name, value;
    std::string* into = nullptr;
    char word[256];
    const char* p = args;
    while (NextWord(&p, word, sizeof word)) {
        if (into == nullptr && strcmp(word, "name") == 0) {
            into = &name;
        } else if (into == &name && strcmp(word, "value") == 0) {
            into = &value;
        } else if (into != nullptr) {
            if (!into->empty()) *into += ' ';
            *into += word;
        } else {
            break;
        }
    }
    if (name.empty()) {
        fputs("info string setoption: expected 'name' and an option name\n", stdout);
        return;
    }
    ApplyOption(name.c_str(), value.c_str());
}

// ---- Positions ------------------------------------------------------------------------------------------

// Refuses a "position" command: one "info string" line with the reason (and, when unchanged is set, that the
// position stays as it was); the reason is kept for the next "go".
static void RefusePosition(const char* reason, bool unchanged) {
    printf("info string position: %s%s\n", reason, unchanged ? "; the position is unchanged" : "");
    positionRejection = reason;
}

// True when word has the form of a UCI move: two squares and an optional promotion letter.
static bool IsMoveWord(const char* word) {
    const size_t n = strlen(word);
    if (n != 4 && n != 5) return false;
    if (word[0] < 'a' || word[0] > 'h' || word[1] < '1' || word[1] > '8') return false;
    if (word[2] < 'a' || word[2] > 'h' || word[3] < '1' || word[3] > '8') return false;
    return n == 4 || strchr("qrbnQRBN", word[4]) != nullptr;
}

// Finds the legal move of the side to move that word names; false when there is none.
bool FindLegalMove(const char* word, Move* found) {
    char wanted[6];
    snprintf(wanted, sizeof wanted, "%s", word);
    if (wanted[4]) wanted[4] = static_cast<char>(tolower(static_cast<unsigned char>(wanted[4])));
    Move* list = nullptr;
    uint8_t count = 0;
    GenerateMoves(pos, gameLists, &list, &count);
    bool ok = false;
    for (int i = 0; i < count && !ok; i++) {
        char text[6];
        FormatUciMove(list[i], text);
        if (strcmp(text, wanted) == 0) {
            *found = list[i];
            ok = true;
        }
    }
    if (count != 0) ReleaseMoveList(gameLists, list);
    return ok;
}

// Plays the words in order, as moves typed in force mode are; on an illegal one takes back those it played,
// names it and returns false.
static bool PlayWords(const std::vector<std::string>& words, size_t from) {
    const int forceMode = game.forceMode;
    game.forceMode = 1;
    size_t played = from;
    bool ok = true;
    for (; played < words.size(); played++) {
        Move m = Move{0, 0, 0, 0, 0};
        char reason[128];
        if (pos.ply >= MaxGamePlies - 1) {
            snprintf(reason, sizeof reason, "more moves than the %d plies a game may have", MaxGamePlies);
            RefusePosition(reason, true);
            ok = false;
            break;
        }
        if (!FindLegalMove(words[played].c_str(), &m)) {
            snprintf(reason, sizeof reason, "illegal move %s", words[played].c_str());
            RefusePosition(reason, true);
            ok = false;
            break;
        }
        MakeMove(pos, m);
    }
    if (!ok) {
        for (size_t k = from; k < played; k++) UnmakeMove(pos);
    }
    game.forceMode = forceMode;
    return ok;
}

// A "position" line with the current base: takes back to the moves both lists share and plays on. All or
// nothing. A position that does not follow the last one (another game, an earlier position) starts a new
// generation of the table, as a new base does.
static void PlayFromSameBase(const std::vector<std::string>& words) {
    size_t common = 0;
    while (common < words.size() && common < playedWords.size() && words[common] == playedWords[common]) common++;
    for (size_t k = common; k < playedWords.size(); k++) UnmakeMove(pos);
    if (PlayWords(words, common)) {
        if (common < playedWords.size()) AgeTranspositionTable();
        playedWords = words;
    } else {
        PlayWords(playedWords, common);   // the moves taken back were legal: the old position comes back
    }
}

// A new base: the FEN reader, then the moves. All or nothing.
static void PlayFromNewBase(const std::string& base, const std::vector<std::string>& words) {
    static Position saved;
    memcpy(&saved, &pos, sizeof saved);
    char reason[128] = "";
    const char* fen = base == "startpos" ? StartFen : base.c_str();
    FenDrops drops;
    if (!SetupFromFen(pos, fen, reason, sizeof reason, &drops)) {
        char text[160];
        snprintf(text, sizeof text, "bad FEN (%s)", EscapedEcho(reason).c_str());
        RefusePosition(text, true);
        return;
    }
    if (!PlayWords(words, 0)) {
        memcpy(&pos, &saved, sizeof saved);
        return;
    }
    for (int i = 0; i < drops.count; i++) printf("info string position: FEN %s\n", drops.text[i]);
    positionBase = base;
    playedWords = words;
    game.positionEdited = 1;
    AgeTranspositionTable();
}

// "position startpos | fen FEN [moves m1 m2 ...]".
static void CommandPosition(const char* args) {
    EnsureGameReady();
    positionRejection.clear();
    char word[256];
    const char* p = args;
    std::string base;
    if (!NextWord(&p, word, sizeof word) || (strcmp(word, "startpos") != 0 && strcmp(word, "fen") != 0)) {
        RefusePosition("expected 'startpos' or 'fen'", false);
        return;
    }
    bool moves = false;
    if (strcmp(word, "startpos") == 0) {
        base = "startpos";
        if (NextWord(&p, word, sizeof word)) {
            if (strcmp(word, "moves") != 0) {
                const std::string reason = std::string("unexpected '") + EscapedEcho(word) + "' after startpos";
                RefusePosition(reason.c_str(), false);
                return;
            }
            moves = true;
        }
    } else {
        while (NextWord(&p, word, sizeof word) && !(moves = strcmp(word, "moves") == 0)) {
            if (!base.empty()) base += ' ';
            base += word;
        }
        if (base.empty()) {
            RefusePosition("'fen' without a FEN", false);
            return;
        }
    }
    std::vector<std::string> words;
    while (moves && NextWord(&p, word, sizeof word)) {
        if (!IsMoveWord(word)) {
            const std::string reason = std::string("malformed move '") + EscapedEcho(word) + "'";
            RefusePosition(reason.c_str(), true);
            return;
        }
        words.push_back(word);
    }
    if (base == positionBase) PlayFromSameBase(words);
    else PlayFromNewBase(base, words);
}

// ---- Searching ------------------------------------------------------------------------------------------

// The limits of one "go".
struct GoRequest {
    int64_t time[2] = {-1, -1};   // by colour: Black, White
    int64_t increment[2] = {0, 0};
    int64_t movesToGo = 0;
    int64_t moveTime = -1;
    int64_t depth = 0;
    int64_t nodes = 0;
    int64_t mate = 0;
    bool infinite = false;
    bool ponder = false;
    int searchMoveCount = 0;
    Move searchMoves[RootSlots];
};

// Reads the number after a parameter of "go"; false, with one "info string" line, when there is none.
static bool GoNumber(const char** p, const char* parameter, int64_t low, int64_t high, int64_t* out) {
    char word[64];
    const char* before = *p;
    int64_t v = 0;
    if (!NextWord(p, word, sizeof word) || !ParseInteger(word, {low, high}, &v)) {
        printf("info string go: '%s' needs a number\n", parameter);
        *p = before;
        return false;
    }
    *out = v;
    return true;
}

// Reads the "searchmoves" words at *p; a word that names no legal move is reported and left out.
static void GoSearchMoves(const char** p, GoRequest* request) {
    char word[64];
    const char* before = *p;
    while (NextWord(p, word, sizeof word) && IsMoveWord(word)) {
        Move m = Move{0, 0, 0, 0, 0};
        if (FindLegalMove(word, &m) && request->searchMoveCount < RootSlots)
            request->searchMoves[request->searchMoveCount++] = m;
        else printf("info string go: searchmoves: %s is not a legal move\n", word);
        before = *p;
    }
    *p = before;
}

// Reads the parameters of "go"; unknown words are reported and skipped.
static void ParseGo(const char* args, GoRequest* r) {
    char word[256];
    const char* p = args;
    int64_t v = 0;
    while (NextWord(&p, word, sizeof word)) {
        if (strcmp(word, "wtime") == 0) GoNumber(&p, word, 0, MaxClockMs, &r->time[White]);
        else if (strcmp(word, "btime") == 0) GoNumber(&p, word, 0, MaxClockMs, &r->time[Black]);
        else if (strcmp(word, "winc") == 0) GoNumber(&p, word, 0, MaxClockMs, &r->increment[White]);
        else if (strcmp(word, "binc") == 0) GoNumber(&p, word, 0, MaxClockMs, &r->increment[Black]);
        else if (strcmp(word, "movestogo") == 0) GoNumber(&p, word, 0, MaxMovesToGo, &r->movesToGo);
        else if (strcmp(word, "movetime") == 0) GoNumber(&p, word, 0, MaxClockMs, &r->moveTime);
        else if (strcmp(word, "depth") == 0 && GoNumber(&p, word, -1, 1000, &v)) {
            if (v < 1) fputs("info string go: depth below 1 searched as depth 1\n", stdout);
            r->depth = Clamp(v, 1, MaxIterationDepth);
        } else if (strcmp(word, "nodes") == 0 && GoNumber(&p, word, 0, 0xfffffffeLL, &v)) {
            r->nodes = v > 0 ? v : 1;
        } else if (strcmp(word, "mate") == 0 && GoNumber(&p, word, 0, 1000, &v)) {
            r->mate = Clamp(v, 1, (MaxIterationDepth + 1) / 2);
        } else if (strcmp(word, "infinite") == 0) r->infinite = true;
        else if (strcmp(word, "ponder") == 0) r->ponder = true;
        else if (strcmp(word, "searchmoves") == 0) GoSearchMoves(&p, r);
        else if (strcmp(word, "depth") != 0 && strcmp(word, "nodes") != 0 && strcmp(word, "mate") != 0)
            printf("info string go: unknown parameter '%s' ignored\n", EscapedEcho(word).c_str());
    }
}

// The time limits of a request, as if it were not a ponder search. The budget from the clock is the
// remaining time divided by movestogo (40 without it) plus the increment, less the move overhead, at least a
// quarter of the share; "movetime" is exact. Neither plans past the usable clock (UsableClockMs). Without
// either, no time limit: depth, nodes or mate limit the search, and a request with none of them runs until
// "stop".
static TimedLimits LimitsOf(const GoRequest& r) {
    const int side = pos.sideToMove;
    int64_t clock = r.time[side] >= 0 ? r.time[side] : r.time[side ^ 1];
    const int64_t increment = r.increment[side];
    const int64_t usable = UsableClockMs(clock, moveOverheadMs);
    TimedLimits limits = {UnlimitedBudgetMs, 0, 0, 0};
    if (r.moveTime >= 0) {
        limits.budget = r.moveTime;
        limits.fixedTime = 1;
        if (clock >= 0 && limits.budget > usable) limits.budget = usable;
    } else if (clock >= 0) {
        const int64_t moves = r.movesToGo > 0 ? r.movesToGo : 40;
        limits.budget = clock / moves + increment - moveOverheadMs;
        // On a short clock the overhead can eat the whole share: a quarter of the share is kept.
        if (limits.budget < clock / (4 * moves)) limits.budget = clock / (4 * moves);
        if (limits.budget > usable) limits.budget = usable;
        limits.clockMs = clock;
    } else if (r.depth == 0 && r.nodes == 0 && r.mate == 0) {
        limits.untilStopped = 1;
    }
    if (r.infinite) limits.untilStopped = 1;
    limits.budget = Clamp(limits.budget, 1, UnlimitedBudgetMs);
    return limits;
}

// Hands limits to the clock rules that the search reads.
static void ApplyLimits(const TimedLimits& limits) {
    game.moveTimeBudget = static_cast<int32_t>(limits.budget);
    game.fixedTimeMode = limits.fixedTime;
    game.engineClock = static_cast<int32_t>(limits.clockMs / 10);
    game.searchUntilStopped = limits.untilStopped;
}

// "ponderhit": the ponder search becomes the timed search its "go" asked for, counted from its start.
static void PonderHit() {
    pondering = 0;
    ApplyLimits(ponderLimits);
    SetSearchDeadlines();
    if (!game.searchUntilStopped && ReadClockMs() >= searchDeadline) stopRequested = 1;
}

// A line that arrived during a search: "stop", "ponderhit", "quit" and an "isready" that no line waits before
// act at once, others wait.
static void HandleLineWhileSearching(const char* line) {
    char word[32];
    const char* p = line;
    if (!NextWord(&p, word, sizeof word)) return;
    if (strcmp(word, "isready") == 0 && heldLines.empty()) {
        // Behind waiting lines it waits too, and is answered after them.
        fputs("readyok\n", stdout);
    } else if (strcmp(word, "stop") == 0) {
        stopRequested = 1;
    } else if (strcmp(word, "ponderhit") == 0) {
        if (pondering) PonderHit();
    } else if (strcmp(word, "quit") == 0) {
        stopRequested = 1;
        quitRequested = 1;
    } else if (heldLines.size() < MaxHeldLines) {
        heldLines.push_back(line);
    } else {
        printf("info string more than %d lines during the search: '%s' ignored\n", static_cast<int>(MaxHeldLines),
               EscapedEcho(word).c_str());
    }
}

// The search's look at the input during a UCI session (searchInputCheck): takes the waiting lines, acts on
// "isready", "stop", "ponderhit" and "quit", keeps the others; Stop once the search is to end.
static InputVerdict UciSearchInputCheck() {
    if (!searching) return InputVerdict::Continue;
    while (!stopRequested && InputPending()) {
        if (!ReadLine(searchLine, sizeof searchLine)) {
            endOfInput = 1;
            stopRequested = 1;
            break;
        }
        HandleLineWhileSearching(searchLine);
    }
    return stopRequested ? InputVerdict::Stop : InputVerdict::Continue;
}

// After a search that ended by itself: "go infinite" waits for "stop", a ponder search for "ponderhit" or
// "stop" (or "quit", or the end of input); "isready" is answered meanwhile.
static void WaitUntilStopped(bool infinite) {
    while (!stopRequested && (infinite || pondering)) {
        if (!ReadLine(searchLine, sizeof searchLine)) {
            endOfInput = 1;
            return;
        }
        HandleLineWhileSearching(searchLine);
    }
}

// True when reply is a legal answer to move in the current position.
static bool ReplyIsLegal(const Move& move, const Move& reply) {
    if (reply.from == NoSquare) return false;
    MakeMove(pos, move);
    Move* list = nullptr;
    uint8_t count = 0;
    GenerateMoves(pos, gameLists, &list, &count);
    bool legal = false;
    for (int i = 0; i < count && !legal; i++) legal = MoveEquals(list[i], reply);
    if (count != 0) ReleaseMoveList(gameLists, list);
    UnmakeMove(pos);
    return legal;
}

// "bestmove M [ponder P]".
static void PrintBestMove(const Move& move) {
    char text[6], reply[6];
    FormatUciMove(move, text);
    if (ReplyIsLegal(move, expectedReply)) {
        FormatUciMove(expectedReply, reply);
        printf("bestmove %s ponder %s\n", text, reply);
    } else {
        printf("bestmove %s\n", text);
    }
}

// True when the side to move has a legal move; else prints the depth-0 line of mate or stalemate.
static bool HasLegalMove() {
    ComputeCheckAndPins(pos);
    if (SideHasLegalMove(pos)) return true;
    const bool mated = IsAttacked(pos, pos.kingSquare[pos.sideToMove], pos.sideToMove ^ 1);
    fputs(mated ? "info depth 0 score mate 0\n" : "info depth 0 score cp 0\n", stdout);
    return false;
}

// The answer of a "go" with nothing to search: "bestmove 0000", once "stop" (or "ponderhit") has come when the
// search would have waited for it.
static void AnswerWithoutSearch(bool infinite) {
    searching = 1;
    WaitUntilStopped(infinite);
    searching = 0;
    fputs("bestmove 0000\n", stdout);
}

// Sets the evaluation state a fresh process has for the position after "ucinewgame": the new game's rule
// state, and the position set up again from its base and moves with the piece values of that state.
static void RestoreFreshGameState() {
    RestoreRuleState(freshRules);
    game.engineSide = Black;
    char reason[128] = "";
    // The base and the moves were accepted before, so they are again.
    SetupFromFen(pos, positionBase == "startpos" ? StartFen : positionBase.c_str(), reason, sizeof reason);
    PlayWords(playedWords, 0);
}

// Puts the strength options the session gave over the configuration file's values.
static void ApplyUciStrength() {
    StrengthRequest& s = settings.strength;
    if (uciStrength.levelGiven) s.skillLevel = static_cast<int32_t>(uciStrength.level);
    if (uciStrength.limitGiven) s.limitStrength = uciStrength.limit ? 1 : 0;
    if (uciStrength.eloGiven) s.elo = static_cast<int32_t>(uciStrength.elo);
}

// The steps the xboard loop takes before a game search: the endgame switch and the material review, which
// runs there once "go" counts a move of the engine's among the moves played since the set-up.
static void PrepareGameSearch() {
    game.engineSide = pos.sideToMove;
    game.forceMode = 0;
    game.analyzeMode = 0;
    SwitchToEndgameIfDue(pos);
    if (pos.ply > 0 && pos.ply / 2 + (pos.sideToMove == Black ? 1 : 0) > 0) ReviewMaterial();
}

// "go perft N": one "move: leaves" line per root move and the total, from the perft counter; no "bestmove".
static void CommandGoPerft(const char* args) {
    char word[64];
    const char* p = args;
    int64_t depth = 0;
    if (!NextWord(&p, word, sizeof word)) {
        printf("info string go perft: expected a depth 1..%d\n", MaxPerftDepth);
        return;
    }
    bool inRange = false;
    if (!ParseInteger(word, {1, MaxPerftDepth}, &depth, &inRange) || !inRange) {
        printf("info string go perft: '%s' is not a depth 1..%d\n", EscapedEcho(word).c_str(), MaxPerftDepth);
        return;
    }
    if (NextWord(&p, word, sizeof word))
        printf("info string go perft: '%s' and the rest of the line ignored\n", EscapedEcho(word).c_str());
    const uint64_t total = PerftDivide(pos, gameLists, static_cast<int>(depth));
    printf("Nodes searched: %llu\n", static_cast<unsigned long long>(total));
}

// "go ...": searches the current position within the request's limits and answers "bestmove"; "go perft"
// counts the move tree instead.
static void CommandGo(const char* args) {
    EnsureGameReady();
    char first[16];
    const char* rest = args;
    if (NextWord(&rest, first, sizeof first) && strcmp(first, "perft") == 0) {
        CommandGoPerft(rest);
        return;
    }
    GoRequest request;
    ParseGo(args, &request);
    const TimedLimits limits = LimitsOf(request);
    stopRequested = 0;
    pondering = request.ponder ? 1 : 0;
    ponderLimits = limits;
    if (!positionRejection.empty()) {
        printf("info string go: nothing searched, the last position was refused: %s\n", positionRejection.c_str());
        AnswerWithoutSearch(request.infinite);
        return;
    }
    RestoreFreshGameState();
    ApplyUciStrength();
    if (!HasLegalMove()) {
        AnswerWithoutSearch(request.infinite);
        return;
    }
    int depth = MaxIterationDepth;
    if (request.depth > 0) depth = static_cast<int>(request.depth);
    if (request.mate > 0 && 2 * request.mate - 1 < depth) depth = static_cast<int>(2 * request.mate - 1);
    PrepareGameSearch();
    ApplyLimits(limits);
    if (request.ponder) game.searchUntilStopped = 1;
    nodeLimit = request.nodes > 0 ? static_cast<uint32_t>(request.nodes) : 0xffffffffu;
    rootMoveFilterCount = request.searchMoveCount;
    memcpy(rootMoveFilter, request.searchMoves, sizeof(Move) * static_cast<size_t>(request.searchMoveCount));

    Move move = Move{0, 0, 0, 0, 0};
    searching = 1;
    Think(pos, depth, &move, &game.lastScore);
    WaitUntilStopped(request.infinite);
    searching = 0;
    nodeLimit = 0xffffffffu;
    rootMoveFilterCount = 0;
    game.searchUntilStopped = 0;
    pondering = 0;
    PrintBestMove(move);
}

// ---- The session ----------------------------------------------------------------------------------------

// Carries out one line outside a search.
static void HandleCommand(const char* line) {
    char word[64];
    const char* p = line;
    if (!NextWord(&p, word, sizeof word)) return;
    if (strcmp(word, "uci") == 0) {
        PrintIdentification();
    } else if (strcmp(word, "isready") == 0) {
        EnsureGameReady();
        fputs("readyok\n", stdout);
    } else if (strcmp(word, "setoption") == 0) {
        CommandSetoption(p);
    } else if (strcmp(word, "ucinewgame") == 0) {
        NewGame();
    } else if (strcmp(word, "position") == 0) {
        CommandPosition(p);
    } else if (strcmp(word, "go") == 0) {
        CommandGo(p);
    } else if (strcmp(word, "quit") == 0) {
        quitRequested = 1;
    } else if (strcmp(word, "stop") == 0 || strcmp(word, "ponderhit") == 0 || strcmp(word, "debug") == 0) {
        // No search runs: nothing to stop. Debug output is not offered.
    } else {
        printf("info string unknown command '%s'\n", EscapedEcho(word).c_str());
    }
}

bool IsUciRequest(const char* line) {
    const char* p = line;
    char word[8];
    return NextWord(&p, word, sizeof word) && strcmp(word, "uci") == 0;
}

void UciSession() {
    heldLines.clear();
    hashMegabytes = HashDefaultMb;
    hashBitsChosen = 0;
    moveOverheadMs = OverheadDefaultMs;
    multiPvLines = MinMultiPvLines;
    ponderOption = analyseModeOption = false;
    uciStrength = UciStrength{};
    positionBase = "startpos";
    playedWords.clear();
    searching = stopRequested = pondering = quitRequested = endOfInput = 0;
    game.uciMode = 1;
    searchInputCheck = UciSearchInputCheck;
    searchReport = &uciSearchReport;
    game.xboardMode = 1;     // no console prompt
    game.postThinking = 0;   // none of the xboard thinking texts
    // The line end closes the prompt printed at start-up, so that every UCI line stands alone.
    fputs("\n", stdout);
    PrintIdentification();
    while (!quitRequested && NextLine()) HandleCommand(commandLine);
    game.quitRequested = quitRequested;
}
