// The configuration file: entries "*key value" applied on top of the previous read.
#include "frontend/config.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "coreoutput.h"
#include "decimal.h"
#include "gamecontrol.h"
#include "search/threads.h"

Settings settings;

// The key names recognised in the file; the slots after the last name are empty and never match.
// clang-format off
static const char configKeyTable[200][150] = {
    "use_bookthinker", "use_resign", "pawn_value", "knight_value", "bishop_value", "rook_value",
    "queen_value", "king_value", "Use_New", "Use_Big1", "Use_BigAll", "Use_Deep", "Use_Old",
    "show_hash_stats", "castling_incentive", "use_draw_offer", "use_hashsize", "time_adjust",
    "resign_count", "resign_score", "pawn_value_endgame", "knight_value_endgame",
    "bishop_value_endgame", "rook_value_endgame", "queen_value_endgame", "king_value_endgame",
    "use_insuf_draw", "threads", "skill_level", "strength_elo",
};
// clang-format on

// Longest key and value kept; the rest of a longer token is read and dropped.
static const int MaxKeyLength = 119;
static const int MaxValueLength = 3999;

// A piece-value key, the value it sets and its message.
struct PieceValueKey {
    const char* key;
    int endgame;
    int kind;
    const char* message;
};
static const PieceValueKey pieceValueKeys[] = {
    {"pawn_value", 0, KindPawn, "\n[velmora] pawn value   = %d\n"},
    {"knight_value", 0, KindKnight, "\n[velmora] knight value = %d\n"},
    {"bishop_value", 0, KindBishop, "\n[velmora] bishop value = %d\n"},
    {"rook_value", 0, KindRook, "\n[velmora] rook value   = %d\n"},
    {"queen_value", 0, KindQueen, "\n[velmora] queen value  = %d\n"},
    {"king_value", 0, KindKing, "\n[velmora] king value   = %d\n"},
    {"pawn_value_endgame", 1, KindPawn, "\n[velmora] end pawn val   = %d\n"},
    {"knight_value_endgame", 1, KindKnight, "\n[velmora] end knight val = %d\n"},
    {"bishop_value_endgame", 1, KindBishop, "\n[velmora] end bishop val = %d\n"},
    {"rook_value_endgame", 1, KindRook, "\n[velmora] end rook val   = %d\n"},
    {"queen_value_endgame", 1, KindQueen, "\n[velmora] end queen val  = %d\n"},
    {"king_value_endgame", 1, KindKing, "\n[velmora] end king val   = %d\n"},
};

// A key whose value is stored as it is, and the message shown when it is not 0.
struct ValueKey {
    const char* key;
    int32_t* value;
    const char* message;
};
static const ValueKey valueKeys[] = {
    {"Use_New", &settings.useNew, "\n[velmora] hashtable keep method = new\n"},
    {"Use_Big1", &settings.useBig1, "\n[velmora] hashtable keep method = big1\n"},
    {"Use_BigAll", &settings.useBigAll, "\n[velmora] hashtable keep method = bigall\n"},
    {"Use_Deep", &settings.useDeep, "\n[velmora] hashtable keep method = deep\n"},
    {"Use_Old", &settings.useOld, "\n[velmora] hashtable keep method = old\n"},
    {"show_hash_stats", &settings.showHashStats, "\n[velmora] show hash stats       = yes\n"},
};

// An on/off key: a value other than 0 switches the setting on and shows the message; 0 leaves it as it is.
struct SwitchKey {
    const char* key;
    int* setting;
    const char* message;
};
static const SwitchKey switchKeys[] = {
    {"use_bookthinker", &settings.bookThinker, "\n[velmora] using bookthinker selected\n"},
    {"use_resign", &settings.resignEnabled, "\n[velmora] using resign selected\n"},
    {"use_draw_offer", &settings.drawOfferEnabled, "\n[velmora] using offer-drw selected\n"},
    {"use_insuf_draw", &settings.insufficientMaterialDraw, "\n[velmora] using insuf-drw selected\n"},
};

// The table sizes of use_hashsize and the "-hash-M" options, in megabytes, and their size choice (log2 of
// entries).
struct HashSizeKey {
    int32_t megabytes;
    int bits;
};
static const HashSizeKey hashSizes[] = {{3, 16}, {6, 17}, {12, 18}, {22, 20}, {32, 19}, {82, 22}, {164, 23}};

// Reads a decimal integer (optional sign, digits, stopping at any other character); 0 without digits.
// Values beyond 32 bits are clamped.
static int32_t ValueOf(const char* text) {
    int64_t v = 0;
    ReadDecimal(text, {INT32_MIN, INT32_MAX}, &v);
    return static_cast<int32_t>(v);
}

// Limits a piece value or the castling bonus to 16 bits: they enter 16-bit tables and sums, and sums of
// larger values would overflow.
static int32_t SixteenBitValue(int32_t v) { return v > INT16_MAX ? INT16_MAX : (v < INT16_MIN ? INT16_MIN : v); }

// Ends a value message: " (default)" when the value is the one named, else a plain newline.
static void EndValueLine(int32_t v, int32_t defaultValue) { CorePrint(v == defaultValue ? " (default)\n" : "\n"); }

// "resign_score": the resignation threshold in tenths, taken only after a use_resign other than 0.
static void ApplyResignScore(int32_t v) {
    if (v == 0 || settings.lastUseResign == 0) return;
    int64_t threshold = static_cast<int64_t>(v) * 10;
    if (threshold > INT32_MAX) threshold = INT32_MAX;
    // Not below -INT32_MAX: the resignation rule negates the threshold.
    if (threshold < -INT32_MAX) threshold = -INT32_MAX;
    settings.resignThreshold = static_cast<int32_t>(threshold);
    CorePrintf("\n[velmora] resign score = -%d", v);
    // Quirk: "(default)" follows 900, the threshold's value, not the 90 that gives it.
    EndValueLine(v, 900);
}

// "resign_count": always stored; shown only after a use_resign other than 0.
static void ApplyResignCount(int32_t v) {
    settings.resignCount = v;
    if (v == 0 || settings.lastUseResign == 0) return;
    CorePrintf("\n[velmora] resign count = %d", v);
    EndValueLine(v, 3);
}

// "time_adjust": the percentage of the clock the budget keeps back, remembered for the next game.
static void ApplyTimeAdjust(int32_t v) {
    if (v == 0) return;
    game.timeAdjust = v;
    settings.timeAdjustFromFile = v;
    settings.timeAdjustGivenThisRead = 1;
    CorePrintf("\n[velmora] time adjust  = %d", v);
    // Quirk: "(default)" follows 70 although the built-in value is 60.
    EndValueLine(v, 70);
}

// "use_hashsize": one of the supported sizes in megabytes; another keeps the default size.
static void ApplyHashSize(int32_t v) {
    if (v == 0) return;
    CorePrintf("\n[velmora] using hashsize %dmb selected\n", v);
    const int bits = HashBitsOfMegabytes(v);
    if (bits != 0) {
        game.hashSizeBits = bits;
        game.hashSizeChosen = 1;
        return;
    }
    CorePrint("[velmora] hash size selected not supported\n");
    CorePrint("[velmora] using default 32mb hash size\n");
}

// True when v lies in lo .. hi; else prints the start of the notice ("... is out of range lo..hi; ") for
// the caller to say what stays.
static bool InRangeOrNotice(const char* name, int32_t v, int32_t lo, int32_t hi) {
    if (v >= lo && v <= hi) return true;
    CorePrintf("\n[velmora] %s %d is out of range %d..%d; ", name, v, lo, hi);
    return false;
}

// "threads": the search's thread count, the main thread included, from the next search on.
static void ApplyThreads(int32_t v) {
    if (!InRangeOrNotice("threads", v, MinSearchThreads, MaxSearchThreads)) {
        CorePrintf("it stays %d\n", RequestedSearchThreads());
        return;
    }
    settings.threadsFromFile = 1;
    CorePrintf("\n[velmora] threads = %d\n", v);
    RequestSearchThreads(v);
}

// "skill_level": the playing strength from 0 (weakest) to 20 (full), unless strength_elo limits it.
static void ApplySkillLevel(int32_t v) {
    if (!InRangeOrNotice("skill level", v, MinSkillLevel, FullSkillLevel)) {
        CorePrintf("it stays %d\n", settings.strength.skillLevel);
        return;
    }
    settings.strength.skillLevel = v;
    CorePrintf("\n[velmora] skill level = %d\n", v);
}

// "strength_elo": the playing strength limited to a rating (which outweighs skill_level); 0 lifts the limit.
static void ApplyStrengthElo(int32_t v) {
    if (v == 0) {
        settings.strength.limitStrength = 0;
        return;
    }
    if (!InRangeOrNotice("strength elo", v, MinLimitedElo, MaxLimitedElo)) {
        if (settings.strength.limitStrength) CorePrintf("it stays %d\n", settings.strength.elo);
        else CorePrint("the strength stays unlimited\n");
        return;
    }
    settings.strength.limitStrength = 1;
    settings.strength.elo = v;
    CorePrintf("\n[velmora] strength elo = %d\n", v);
}

// Applies one entry.
void ApplyConfigKey(const char* key, const char* valueText) {
    int32_t v = ValueOf(valueText);
    for (const PieceValueKey& p : pieceValueKeys) {
        if (strcmp(key, p.key) != 0) continue;
        v = SixteenBitValue(v);
        (p.endgame ? settings.endValue : settings.middleValue)[p.kind] = v;
        if (v != 0) CorePrintf(p.message, v);
        return;
    }
    for (const ValueKey& k : valueKeys) {
        if (strcmp(key, k.key) != 0) continue;
        *k.value = v;
        if (v != 0) CorePrint(k.message);
        return;
    }
    // The last use_resign value decides whether the resign keys after it count.
    if (strcmp(key, "use_resign") == 0) settings.lastUseResign = v;
    for (const SwitchKey& k : switchKeys) {
        if (strcmp(key, k.key) != 0) continue;
        if (v != 0) {
            *k.setting = 1;
            CorePrint(k.message);
        }
        return;
    }
    if (strcmp(key, "resign_score") == 0) {
        ApplyResignScore(v);
    } else if (strcmp(key, "resign_count") == 0) {
        ApplyResignCount(v);
    } else if (strcmp(key, "time_adjust") == 0) {
        ApplyTimeAdjust(v);
    } else if (strcmp(key, "castling_incentive") == 0) {
        settings.castlingIncentive = SixteenBitValue(v);
        if (settings.castlingIncentive != 0) CorePrintf("\n[velmora] castle bonus = %d\n", settings.castlingIncentive);
    } else if (strcmp(key, "use_hashsize") == 0) {
        ApplyHashSize(v);
    } else if (strcmp(key, "threads") == 0) {
        ApplyThreads(v);
    } else if (strcmp(key, "skill_level") == 0) {
        ApplySkillLevel(v);
    } else if (strcmp(key, "strength_elo") == 0) {
        ApplyStrengthElo(v);
    }
}

// Reads one white-space delimited token into out (at most max characters kept, the rest dropped).
// Returns the character that ended it (EOF or the blank after it).
static int ReadToken(FILE* f, char* out, int max) {
    int c = getc(f);
    while (c != EOF && isspace(c)) c = getc(f);
    int n = 0;
    while (c != EOF && !isspace(c)) {
        if (n < max) out[n++] = static_cast<char>(c);
        c = getc(f);
    }
    out[n] = 0;
    return c;
}

// True when key is a name of the key table.
static bool IsConfigKey(const char* key) {
    for (const char* name : configKeyTable) {
        if (name[0] != 0 && strcmp(name, key) == 0) return true;
    }
    return false;
}

// Reads the file and applies every known entry, printing what it applied.
void LoadConfig(const char* fileName) {
    settings.timeAdjustGivenThisRead = 0;
    // 1. A missing file leaves every setting as it is.
    FILE* f = fopen(fileName, "r");
    if (f == nullptr) {
        CorePrintf("\nNo %s file found - setting internal default values.\n\n", fileName);
        return;
    }
    // 2. Announce the read.
    CorePrintf("\n%s found. Loading values....   \n\n", fileName);
    // 3. Every asterisk outside a value starts an entry of a key and a value; all else is commentary.
    char key[MaxKeyLength + 1];
    char value[MaxValueLength + 1];
    int c;
    while ((c = getc(f)) != EOF) {
        if (c != '*') continue;
        int end = ReadToken(f, key, MaxKeyLength);
        value[0] = 0;
        if (end != EOF) ReadToken(f, value, MaxValueLength);
        if (key[0] != 0 && IsConfigKey(key)) ApplyConfigKey(key, value);
    }
    // 4. Done.
    CorePrint("\ndone. \n\n");
    fclose(f);
}

int HashBitsOfMegabytes(int32_t megabytes) {
    for (const HashSizeKey& h : hashSizes)
        if (h.megabytes == megabytes) return h.bits;
    return 0;
}
