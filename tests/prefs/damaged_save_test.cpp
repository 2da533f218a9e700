// Save files that SQLite opens but the store cannot use: each is moved aside once, and a fresh store keeps
// every value that could still be read.
#include "fixtures/engine_fixture.h"
#include "fixtures/temp_dir.h"
#include "prefs/save_files.h"

namespace hh::test {
namespace {

namespace fs = std::filesystem;

using Expected = std::map<std::string, std::string>; // key -> value as printed

// Builds a damaged save file, opens it with the store and checks that the file is moved aside
// unchanged while a fresh store takes over whatever was readable. Each DamageCase joins the
// function that makes the damage with the values expected to be carried, and one test body runs
// them all, restarting the engine at the end to show that the fresh file opens without a second
// move. Another test swaps the table while the store is open, so the damage comes to light on a
// write.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    Expected carried;
};

// The layout the store expects, where type is 0 for an int, 1 for a float and 2 for a string.
constexpr const char* kTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);";
constexpr const char* kRows = "INSERT INTO prefs VALUES('Cash', 0, 7000), ('PriceMultiple', 1, 1.5), "
                              "('InfiniteDriveLocation', 2, 'Snow');";
const Expected kAllRows{{"Cash", "7000"}, {"PriceMultiple", "1.5"}, {"InfiniteDriveLocation", "Snow"}};

/// A sound store with enough rows for its table and index to take pages of their own.
void soundStore(const fs::path& file) {
    // One transaction around all the inserts spares SQLite a separate commit for each of the 300
    // rows.
    std::string sql = fmt::format("BEGIN;{}{}", kTable, kRows);
    for (int i = 0; i < 300; ++i) sql += fmt::format("INSERT INTO prefs VALUES('Level_{}_Unlocked', 0, 1);", i);
    rawExec(file, sql + "COMMIT;");
}

// Brings each type to the text form used in Expected, so one map can hold all three; 1.5f becomes
// "1.5".
std::string printed(const PreferenceStore::Value& v) {
    switch (v.type) {
    case PreferenceStore::Type::Int: return std::to_string(v.i);
    case PreferenceStore::Type::Float: return fmt::format("{}", v.f);
    case PreferenceStore::Type::String: return v.s;
    }
    return "";
}

const DamageCase kCases[] = {
    {"AnotherTableLayout",
     [](const fs::path& f) { rawExec(f, "CREATE TABLE prefs(name TEXT, amount INTEGER); INSERT INTO prefs VALUES('Cash', 5);"); },
     {}},
    {"NoTypeColumn",
     [](const fs::path& f) {
         // Without a type column the type has to come from the stored value itself: 7000 is an
         // integer, 1.5 a real and 'Snow' a text.
         rawExec(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES('Cash', 7000), "
                    "('PriceMultiple', 1.5), ('InfiniteDriveLocation', 'Snow');");
     },
     kAllRows},
    {"NoPrimaryKey",
     [](const fs::path& f) {
         // The rows read normally, but nothing keeps a key from appearing twice.
         rawExec(f, fmt::format("CREATE TABLE prefs(key TEXT NOT NULL, type INTEGER NOT NULL, value);{}", kRows));
     },
     kAllRows},
    {"AViewInPlaceOfTheTable",
     [](const fs::path& f) {
         // A view can be read like the table, but SQLite refuses plain writes to it.
         rawExec(f, "CREATE TABLE data(key TEXT PRIMARY KEY, type INTEGER, value);"
                    "INSERT INTO data VALUES('Cash', 0, 7000), ('PriceMultiple', 1, 1.5), ('InfiniteDriveLocation', 2, 'Snow');"
                    "CREATE VIEW prefs AS SELECT key, type, value FROM data;");
     },
     kAllRows},
    {"ACorruptIndex",
     [](const fs::path& f) {
         soundStore(f);
         // SQLite gives this name to the index it makes for the primary key. The table's own pages
         // stay whole, so all 303 rows are expected back.
         zeroPage(f, rootPage(f, "sqlite_autoindex_prefs_1"));
     },
     [] {
         // This runs during static initialisation; kAllRows is defined earlier in the same file
         // and is therefore ready.
         Expected e = kAllRows;
         for (int i = 0; i < 300; ++i) e.emplace(fmt::format("Level_{}_Unlocked", i), std::string(1, '1'));
         return e;
     }()},
    {"ACorruptTablePage",
     [](const fs::path& f) {
         soundStore(f);
         // With its root page zeroed the table leads to none of its rows, so nothing is carried.
         zeroPage(f, rootPage(f, "prefs"));
     },
     {}},
};

class DamagedSaveTest : public EngineTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    TempDir dir;
    fs::path file() const { return dir.path() / "prefs.db"; }
    std::vector<fs::path> aside() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            // Position 0 means that the name starts with this prefix, which leaves out prefs.db
            // itself.
            if (e.path().filename().string().find("prefs.db.corrupt-") == 0) found.push_back(e.path());
        }
        return found;
    }
};

TEST_P(DamagedSaveTest, IsMovedAsideOnceAndAFreshStoreKeepsWhatCouldBeRead) {
    GetParam().make(file());
    // A failure inside make() doesn't end the test by itself, and checks on a half-made file would
    // mislead.
    ASSERT_FALSE(HasFailure());
    // Taken before open(), which puts a fresh file in this place.
    const std::string original = readBytes(file());

    ASSERT_TRUE(prefs->open(file())) << "a fresh store saves again";
    Expected read;
    for (const auto& [k, v] : prefs->all()) read[k] = printed(v);
    EXPECT_EQ(read, GetParam().carried);

    const auto moved = aside();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(readBytes(moved[0]), original) << "the damaged file is kept as it was";
    EXPECT_EQ(prefs->movedAside(), moved[0]);
    EXPECT_EQ(log.count("not a valid database"), 1);
    EXPECT_TRUE(log.contains(moved[0].string()));
    EXPECT_EQ(log.count("progress will not be saved"), 0);

    // The carried values are on disk already, and play saves as usual.
    for (const auto& [k, v] : GetParam().carried) EXPECT_EQ(onDisk(file(), k), v) << k;
    EXPECT_TRUE(prefs->setInt("Score", 2000));
    runFrames(1);
    restartEngine(file());
    EXPECT_EQ(prefs->getInt("Score"), 2000);
    EXPECT_EQ(aside().size(), 1u) << "the fresh store is sound: nothing more is moved";
    // The line from the first opening is still in the log, so a count of one means the restart
    // added none.
    EXPECT_EQ(log.count("not a valid database"), 1);
}

INSTANTIATE_TEST_SUITE_P(Save, DamagedSaveTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DamageFoundWhileWritingTest : public EngineTest {
protected:
    TempDir dir;
    fs::path file() const { return dir.path() / "prefs.db"; }
};

TEST_F(DamageFoundWhileWritingTest, ATableReplacedDuringPlayIsMovedAsideWithEverythingKnown) {
    ASSERT_TRUE(prefs->open(file()));
    prefs->setInt("Cash", 7000);
    // The frame commits Cash, so the table dropped below really held it.
    runFrames(1);
    // Another program puts a view in place of the table while the game runs.
    rawExec(file(), "DROP TABLE prefs; CREATE VIEW prefs AS SELECT 'Cash' AS key, 0 AS type, 1 AS value;");
    // The write itself only changes memory; the broken table is met when the frame commits.
    prefs->setInt("Score", 2000);
    runFrames(1);
    EXPECT_TRUE(prefs->writable());
    EXPECT_EQ(log.count("not a valid database"), 1);
    EXPECT_FALSE(prefs->movedAside().empty());
    // The view offers 1 for Cash, so 7000 can only have come from the values the store held in
    // memory.
    EXPECT_EQ(onDisk(file(), "Cash"), "7000");
    EXPECT_EQ(onDisk(file(), "Score"), "2000") << "the frame's write lands in the fresh store";
}

} // namespace
} // namespace hh::test
