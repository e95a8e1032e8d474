// The engine library links and its records have their fixed layout.
#include <gtest/gtest.h>

#include "search/ttable.h"
#include "types.h"

TEST(Layout, RecordsHaveTheirWidths) {
    EXPECT_EQ(sizeof(Move), 8u);
    EXPECT_EQ(sizeof(TtEntry), 20u);
}
