// The configuration file: messages byte for byte, persistence across reads, and malformed entries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/config.h"
#include "gamecontrol.h"

// Writes text to a fresh file, reads it with LoadConfig and returns what was printed.
class FrontConfigRead : public ::testing::Test {
protected:
    void SetUp() override {
        settings = Settings{};
        game = GameControl{};
        char pattern[] = "/tmp/velmora-config-XXXXXX";
        int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        path = pattern;
    }
    void TearDown() override {
        unlink(path.c_str());
        settings = Settings{};   // later tests in this process expect the built-in values
        game = GameControl{};
    }

    std::string Load(const std::string& text) {
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        testing::internal::CaptureStdout();
        LoadConfig(path.c_str());
        return testing::internal::GetCapturedStdout();
    }
    // The printed lines between the opening and closing lines of a read.
    std::string Messages(const std::string& text) {
        std::string out = Load(text);
        std::string head = "\n" + path + " found. Loading values....   \n\n";
        std::string tail = "\ndone. \n\n";
        EXPECT_EQ(out.compare(0, head.size(), head), 0) << out;
        EXPECT_GE(out.size(), head.size() + tail.size());
        EXPECT_EQ(out.compare(out.size() - tail.size(), tail.size(), tail), 0) << out;
        return out.substr(head.size(), out.size() - head.size() - tail.size());
    }
    std::string path;
};

TEST_F(FrontConfigRead, MissingFileChangesNothing) {
    testing::internal::CaptureStdout();
    LoadConfig("/nonexistent/velmora.ini");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nNo /nonexistent/velmora.ini file found - setting internal default values.\n\n");
    EXPECT_EQ(settings.middleValue[KindPawn], 80);
    EXPECT_EQ(settings.useNew, 1);
}

TEST_F(FrontConfigRead, ResignEntriesInOrder) {
    EXPECT_EQ(Messages("*use_resign 1\n*resign_score 50\n*resign_count 4\n"),
              "\n[velmora] using resign selected\n"
              "\n[velmora] resign score = -50\n"
              "\n[velmora] resign count = 4\n");
    EXPECT_EQ(settings.resignEnabled, 1);
    EXPECT_EQ(settings.resignThreshold, 500);
    EXPECT_EQ(settings.resignCount, 4);
}

TEST_F(FrontConfigRead, ResignScoreBeforeUseResignWaitsForTheNextRead) {
    const char* text = "*resign_score 50\n*use_resign 1\n*resign_count 3\n";
    EXPECT_EQ(Messages(text), "\n[velmora] using resign selected\n\n[velmora] resign count = 3 (default)\n");
    EXPECT_EQ(settings.resignThreshold, 900);
    // The use_resign value of the first read is still in force at the start of the second.
    EXPECT_EQ(Messages(text),
              "\n[velmora] resign score = -50\n\n[velmora] using resign selected\n"
              "\n[velmora] resign count = 3 (default)\n");
    EXPECT_EQ(settings.resignThreshold, 500);
}

TEST_F(FrontConfigRead, SwitchesStayOnWhenALaterReadTurnsThemOff) {
    Messages("*use_resign 1 *use_draw_offer 1 *use_bookthinker 1 *use_insuf_draw 1");
    EXPECT_EQ(Messages("*use_resign 0 *use_draw_offer 0 *use_bookthinker 0 *use_insuf_draw 0 *resign_count 7"), "");
    EXPECT_EQ(settings.resignEnabled, 1);
    EXPECT_EQ(settings.drawOfferEnabled, 1);
    EXPECT_EQ(settings.bookThinker, 1);
    EXPECT_EQ(settings.insufficientMaterialDraw, 1);
    // resign_count is applied even when its message is not printed.
    EXPECT_EQ(settings.resignCount, 7);
}

TEST_F(FrontConfigRead, ValueMessages) {
    EXPECT_EQ(Messages("*pawn_value 90 *knight_value 300 *bishop_value 310 *rook_value 510 *queen_value 990 "
                       "*king_value 3000 *castling_incentive 40"),
              "\n[velmora] pawn value   = 90\n\n[velmora] knight value = 300\n\n[velmora] bishop value = 310\n"
              "\n[velmora] rook value   = 510\n\n[velmora] queen value  = 990\n\n[velmora] king value   = 3000\n"
              "\n[velmora] castle bonus = 40\n");
    EXPECT_EQ(Messages("*pawn_value_endgame 100 *knight_value_endgame 2 *bishop_value_endgame 3 "
                       "*rook_value_endgame 4 *queen_value_endgame 5 *king_value_endgame 6"),
              "\n[velmora] end pawn val   = 100\n\n[velmora] end knight val = 2\n\n[velmora] end bishop val = 3\n"
              "\n[velmora] end rook val   = 4\n\n[velmora] end queen val  = 5\n\n[velmora] end king val   = 6\n");
    EXPECT_EQ(settings.middleValue[KindRook], 510);
    EXPECT_EQ(settings.endValue[KindKing], 6);
    // A zero is applied silently.
    EXPECT_EQ(Messages("*pawn_value 0 *castling_incentive 0"), "");
    EXPECT_EQ(settings.middleValue[KindPawn], 0);
    EXPECT_EQ(settings.castlingIncentive, 0);
}

TEST_F(FrontConfigRead, KeepMethodsAndStatistics) {
    EXPECT_EQ(Messages("*Use_Deep 1"), "\n[velmora] hashtable keep method = deep\n");
    EXPECT_EQ(settings.useNew, 1);
    EXPECT_EQ(Messages("*Use_New 0 *Use_Big1 2 *Use_BigAll 3 *Use_Old 4 *show_hash_stats 1"),
              "\n[velmora] hashtable keep method = big1\n\n[velmora] hashtable keep method = bigall\n"
              "\n[velmora] hashtable keep method = old\n\n[velmora] show hash stats       = yes\n");
    EXPECT_EQ(settings.useNew, 0);
    EXPECT_EQ(settings.useDeep, 1);
    EXPECT_EQ(settings.useOld, 4);
    EXPECT_EQ(settings.showHashStats, 1);
}

TEST_F(FrontConfigRead, HashSizes) {
    EXPECT_EQ(Messages("*use_hashsize 40"),
              "\n[velmora] using hashsize 40mb selected\n[velmora] hash size selected not supported\n"
              "[velmora] using default 32mb hash size\n");
    EXPECT_EQ(game.hashSizeChosen, 0);
    EXPECT_EQ(game.hashSizeBits, 0);
    EXPECT_EQ(Messages("*use_hashsize abc"), "");
    EXPECT_EQ(game.hashSizeChosen, 0);
    EXPECT_EQ(Messages("*use_hashsize 22"), "\n[velmora] using hashsize 22mb selected\n");
    EXPECT_EQ(game.hashSizeBits, 20);
    EXPECT_EQ(game.hashSizeChosen, 1);
    Messages("*use_hashsize 32");
    EXPECT_EQ(game.hashSizeBits, 19);
}

TEST_F(FrontConfigRead, TimeAdjustCountsForOneReadOnly) {
    EXPECT_EQ(Messages("*time_adjust 70"), "\n[velmora] time adjust  = 70 (default)\n");
    EXPECT_EQ(settings.timeAdjustGivenThisRead, 1);
    EXPECT_EQ(settings.timeAdjustFromFile, 70);
    EXPECT_EQ(Messages("*time_adjust 60"), "\n[velmora] time adjust  = 60\n");
    EXPECT_EQ(Messages("*time_adjust 0"), "");
    EXPECT_EQ(settings.timeAdjustGivenThisRead, 0);
}

TEST_F(FrontConfigRead, CommentaryAndTokens) {
    // Free text is skipped, and an asterisk in it starts an entry; one inside a value belongs to the value.
    Messages("Piece values*pawn_value 90 free text* knight_value\n\t300 *bogus 5 *bishop_value 7*rook_value");
    EXPECT_EQ(settings.middleValue[KindPawn], 90);
    EXPECT_EQ(settings.middleValue[KindKnight], 300);
    EXPECT_EQ(settings.middleValue[KindBishop], 7);
    EXPECT_EQ(settings.middleValue[KindRook], 500);
    // A key at the end of the file without a value is applied with 0.
    Messages("*queen_value");
    EXPECT_EQ(settings.middleValue[KindQueen], 0);
    // Keys are case-sensitive.
    Messages("*PAWN_VALUE 5 *use_new 0");
    EXPECT_EQ(settings.middleValue[KindPawn], 90);
    EXPECT_EQ(settings.useNew, 1);
}

TEST_F(FrontConfigRead, OverlongTokensAreCutAndTheRestDropped) {
    // A 200-character key: its first 119 characters match no key, the rest is dropped, the value skipped.
    std::string text = "*" + std::string(200, 'k') + " 5 *pawn_value 77\n";
    // A 5000-digit value keeps 3999 digits: far beyond 32 bits, so it is clamped (a piece value to 16 bits).
    text += "*king_value " + std::string(5000, '9') + " *rook_value 400\n";
    Messages(text);
    EXPECT_EQ(settings.middleValue[KindPawn], 77);
    EXPECT_EQ(settings.middleValue[KindKing], 32767);
    EXPECT_EQ(settings.middleValue[KindRook], 400);
}
