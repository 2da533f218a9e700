// Cash and score sums stop at the limits of the stored int; stored numbers beyond their type read as its limit.
#include "fixtures/engine_fixture.h"
#include "fixtures/temp_dir.h"
#include "prefs/save_files.h"
#include "progress/prefs_manager.h"

#include <climits>

namespace hh::test {
namespace {

// Adds amounts to stored cash and score through PrefsManager and checks that the sum stops at
// INT_MAX or INT_MIN where it would overflow. Each SumCase row is one run of the same test. A
// separate test reads numbers too large for their type from a file written with raw SQL, because
// setInt() can't take them.
struct SumCase {
    const char* name;
    int stored;
    int added;
    int expected;
};

// INT_MAX - 1500 plus 2000 would be 500 too high and stops at INT_MAX, while INT_MAX - 2000 plus
// 2000 reaches the limit without being cut.
const SumCase kSums[] = {
    {"RewardAtTheLargestInt", INT_MAX, 2000, INT_MAX},
    {"RewardJustBelowTheLargestInt", INT_MAX - 1500, 2000, INT_MAX},
    {"RewardThatFitsExactly", INT_MAX - 2000, 2000, INT_MAX},
    {"PurchaseAtTheSmallestInt", INT_MIN + 100, -2000, INT_MIN},
    {"PlainReward", 2000, 2000, 4000},
    {"PlainPurchase", 2000, -1500, 500},
};

class CashSumTest : public EngineTest, public ::testing::WithParamInterface<SumCase> {};

TEST_P(CashSumTest, CashAndScoreSaturate) {
    prefs->setInt("Cash", GetParam().stored);
    prefs->setInt("Score", GetParam().stored);
    PrefsManager::IncreaseCash(GetParam().added);
    PrefsManager::IncreaseScore(GetParam().added);
    EXPECT_EQ(PrefsManager::GetCash(), GetParam().expected);
    EXPECT_EQ(prefs->getInt("Score"), GetParam().expected);
    EXPECT_EQ(PrefsManager::GetCashString(), std::to_string(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Save, CashSumTest, ::testing::ValuesIn(kSums),
                         [](const auto& info) { return std::string(info.param.name); });

class StoredNumberTest : public EngineTest {
protected:
    TempDir dir;
};

TEST_F(StoredNumberTest, NumbersBeyondTheirTypeAreReadAsItsLimitAndNonFiniteFloatsAreLeftOut) {
    const auto file = dir.path() / "prefs.db";
    // Type 0 is an int and 1 a float. 1e300 is a finite double beyond the float range, so it is
    // cut to FLT_MAX; 9e999 becomes infinity in SQLite and is dropped.
    rawExec(file, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                  "INSERT INTO prefs VALUES('Cash', 0, 9999999999), ('Score', 0, -9999999999), "
                  "('PriceMultiple', 1, 1e300), ('Far', 1, -1e300), ('Endless', 1, 9e999), ('Level', 0, 12);");
    ASSERT_TRUE(prefs->open(file));
    EXPECT_EQ(prefs->getInt("Cash"), INT_MAX);
    EXPECT_EQ(prefs->getInt("Score"), INT_MIN);
    EXPECT_EQ(prefs->getFloat("PriceMultiple"), FLT_MAX);
    EXPECT_EQ(prefs->getFloat("Far"), -FLT_MAX);
    EXPECT_FALSE(prefs->hasKey("Endless"));
    EXPECT_EQ(prefs->getInt("Level"), 12);
    // Four values were cut to their limits, yet they share one log line.
    EXPECT_EQ(log.count("beyond the range of their type"), 1);
    EXPECT_EQ(log.count("not finite"), 1);
    EXPECT_FALSE(prefs->setFloat("PriceMultiple", std::nanf(""))) << "a float that is not finite is refused";
    EXPECT_EQ(prefs->getFloat("PriceMultiple"), FLT_MAX);
}

} // namespace
} // namespace hh::test
