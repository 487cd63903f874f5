// The index engine: key order, positions, handles, two handles on one file, files that are
// not index files, and what survives a close or a killed process.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>
#include <tuple>

#include "storage/ndx.h"
#include "storage/text1252.h"
#include "support/testkit.h"

namespace {

class IndexEngineTest : public ZelTest {
protected:
    int Open(int mode = 0, const std::string& name = "TESTXX00.WDX") {
        int h = -1;
        EXPECT_EQ(OpenNDX(h, dir / name, mode), kNdxOk);
        return h;
    }
    // The entry numbers from the first key to the last.
    static std::vector<int32_t> Walk(int h) {
        std::vector<int32_t> out;
        int32_t e = 0;
        for (int rc = GetFirst(h, e); rc == kNdxOk; rc = GetNext(h, e)) out.push_back(e);
        return out;
    }
    // The entry number of a step, or kEnd for kNdxNoKey.
    static int32_t Step(int (*call)(int, int32_t&), int h) {
        int32_t e = 0;
        int rc = call(h, e);
        return rc == kNdxOk ? e : -rc * 1000;
    }
    static int32_t Seek(int h, const Text& k) {
        int32_t e = 0;
        int rc = GetKey(h, k, e);
        return rc == kNdxOk ? e : -rc * 1000;
    }
    static int32_t Next(int h) { return Step(GetNext, h); }
    static int32_t Prev(int h) { return Step(GetPrev, h); }
    static constexpr int32_t kEnd = 4000;  // what Step makes of kNdxNoKey

    // Counts the keys of an index file through a connection of its own, after running sql.
    static int CountKeys(const std::string& path, const char* sql = "") {
        sqlite3* db = nullptr;
        int n = -1;
        if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 0);
            sqlite3_stmt* s = nullptr;
            if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(db, "SELECT count(*) FROM keys", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
                n = sqlite3_column_int(s, 0);
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
        return n;
    }
};

// An in-memory model of one index: rows (fold, order, entry), at most one per (fold, entry).
struct Model {
    using Row = std::tuple<std::string, int64_t, int32_t>;
    std::set<Row> rows;
    static std::string Fold(const Text& k) { return ModelFold1252(NdxKey(k)); }
    void Add(const Text& k, int32_t e, int32_t ord) {
        std::string f = Fold(k);
        for (const auto& r : rows)
            if (std::get<0>(r) == f && std::get<2>(r) == e) return;
        rows.insert({f, ord < 0 ? 0 : ord, e});
    }
    void Delete(const Text& k, int32_t e) {
        std::string f = Fold(k);
        std::erase_if(rows, [&](const Row& r) { return std::get<0>(r) == f && std::get<2>(r) == e; });
    }
};

// A model cursor: nullopt-like states kept as an iterator-free row and a state flag.
struct ModelCursor {
    enum { Before, At, After } state = Before;
    Model::Row at;
    int32_t First(const Model& m) {
        if (m.rows.empty()) return -1;
        state = At;
        at = *m.rows.begin();
        return std::get<2>(at);
    }
    int32_t Seek(const Model& m, const Text& k) {
        auto it = m.rows.lower_bound({Model::Fold(k), INT64_MIN, INT32_MIN});
        if (it == m.rows.end()) {
            state = After;
            return 4000;
        }
        state = At;
        at = *it;
        return std::get<2>(at);
    }
    int32_t Next(const Model& m) {
        if (state == After) return 4000;
        auto it = state == Before ? m.rows.begin() : m.rows.upper_bound(at);
        if (it == m.rows.end()) return 4000;
        state = At;
        at = *it;
        return std::get<2>(at);
    }
    int32_t Prev(const Model& m) {
        if (state == Before) return 4000;
        auto it = state == After ? m.rows.end() : m.rows.lower_bound(at);
        if (it == m.rows.begin()) return 4000;
        --it;
        state = At;
        at = *it;
        return std::get<2>(at);
    }
};

TEST_F(IndexEngineTest, RandomOperationsMatchAModelAcrossCloseAndReopen) {
    // Keys that collide in every way the rule allows: case (also in the upper half of
    // Windows-1252), trailing blanks, cut at 24 bytes, and prefixes of one another.
    const std::vector<Text> keys = {
        "love me", "LOVE ME", "Love Me   ", "lovely", "Lovely", "lo", "Mellow", "", "   ",
        "\xE9" "clair", "\xC9" "CLAIR", "\x9A" "koda", "\x8A" "KODA", "zz",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwx", "ABCDEFGHIJKLMNOPQRSTUVW  Q",
        "ABCDEFGHIJKLMNOPQRSTUVW", std::string("nul\0byte", 8), "\xFF\xFE",
        "\x9C" "uvre", "\x8C" "UVRE", "\x9F\xDE", "\xF7x", "\xD7x", "\xDF", "\xB5"};
    const std::vector<int32_t> orders = {0, 0, 0, 0, 1, 2, 7, -3};
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
        const std::string name = "RANDOM0" + std::to_string(seed) + ".WDX";
        Model m;
        int a = Open(2, name), b = Open(0, name);  // two handles on the file, both checked
        ModelCursor ca, cb;
        for (int op = 0; op < 2500; ++op) {
            SCOPED_TRACE(op);
            const Text& k = keys[pick(keys.size())];
            const int32_t e = static_cast<int32_t>(1 + pick(12));
            bool onA = pick(2) == 0;
            int h = onA ? a : b;
            ModelCursor& c = onA ? ca : cb;
            int32_t got = 0;
            switch (pick(9)) {
            case 0:
            case 1: {
                // Sort-style orders only on some seeds, so that both kinds of file are covered.
                int32_t ord = seed % 2 ? orders[pick(orders.size())] : 0;
                ASSERT_EQ(AddKey(h, k, e, ord), kNdxOk);
                m.Add(k, e, ord);
                break;
            }
            case 2: {
                size_t before = m.rows.size();
                m.Delete(k, e);
                ASSERT_EQ(DeleteKey(h, k, e), m.rows.size() < before ? kNdxOk : kNdxNoKey);
                break;
            }
            case 3: ASSERT_EQ(Seek(h, k), c.Seek(m, k)); break;
            case 4: {
                int rc = GetFirst(h, got);
                int32_t want = c.First(m);
                ASSERT_EQ(rc == kNdxOk ? got : -1, want);
                break;
            }
            case 5:
            case 6: ASSERT_EQ(Next(h), c.Next(m)); break;
            case 7: ASSERT_EQ(Prev(h), c.Prev(m)); break;
            case 8:
                if (pick(8) == 0) {  // close and reopen one handle: everything written stays
                    ASSERT_EQ(CloseNDX(h), kNdxOk);
                    int nh = Open(0, name);
                    (onA ? a : b) = nh;
                    c = ModelCursor{};
                } else if (pick(8) == 0) {  // close both, the file reopened afresh or not
                    ASSERT_EQ(CloseNDX(a), kNdxOk);
                    ASSERT_EQ(CloseNDX(b), kNdxOk);
                    if (pick(2)) NdxRelease(dir / name);
                    a = Open(0, name);
                    b = Open(0, name);
                    ca = cb = ModelCursor{};
                }
                break;
            }
        }
        ASSERT_EQ(CloseNDX(a), kNdxOk);
        ASSERT_EQ(CloseNDX(b), kNdxOk);
        int h = Open(0, name);
        std::vector<int32_t> want;
        for (const auto& r : m.rows) want.push_back(std::get<2>(r));
        EXPECT_EQ(Walk(h), want);
        CloseNDX(h);
    }
}

TEST_F(IndexEngineTest, KeysOrderByFoldThenOrderThenEntry) {
    int h = Open(2);
    AddKey(h, "Mellow", 1, 0);
    AddKey(h, "Lovely", 2, 0);
    AddKey(h, "LOVE ME", 3, 0);
    AddKey(h, "love me  ", 4, 0);  // equal to entry 3's key: after it by entry number
    AddKey(h, "B", 9, 2);
    AddKey(h, "b", 8, 1);  // same fold: the lower order first
    AddKey(h, "b", 7, 1);  // same fold and order: the lower entry first
    EXPECT_EQ(Walk(h), (std::vector<int32_t>{7, 8, 9, 3, 4, 2, 1}));
    // A partial key finds the first key not less than it: "lo" meets LOVE ME before Mellow.
    EXPECT_EQ(Seek(h, "lo"), 3);
    EXPECT_EQ(Next(h), 4);
    EXPECT_EQ(Next(h), 2);
    EXPECT_EQ(Seek(h, ""), 7);
    EXPECT_EQ(Seek(h, "LOVELY   "), 2);
    EXPECT_EQ(Seek(h, "n"), kEnd);
    EXPECT_EQ(Prev(h), 1);  // a failed seek stands after the last key
    CloseNDX(h);
}

TEST_F(IndexEngineTest, StepsAtEitherEndAnswerNoKeyAndKeepThePosition) {
    int h = Open(2);
    int32_t e = 0;
    EXPECT_NE(GetFirst(h, e), kNdxOk);  // empty index
    for (int32_t n : {1, 2, 3}) AddKey(h, Text(1, static_cast<char>('a' + n)), n, 0);
    EXPECT_EQ(Seek(h, "d"), 3);
    EXPECT_EQ(Next(h), kEnd);
    EXPECT_EQ(Next(h), kEnd);
    EXPECT_EQ(Prev(h), 2);
    EXPECT_EQ(Prev(h), 1);
    EXPECT_EQ(Prev(h), kEnd);
    EXPECT_EQ(Next(h), 2);
    CloseNDX(h);
}

TEST_F(IndexEngineTest, EveryCallOnNoHandleOrAClosedHandleFails) {
    int closed = Open(2);
    ASSERT_EQ(CloseNDX(closed), kNdxOk);
    for (int h : {-1, closed, 9999}) {
        SCOPED_TRACE(h);
        int32_t e = 77;
        EXPECT_EQ(AddKey(h, "k", 1, 0), kNdxFailed);
        EXPECT_EQ(DeleteKey(h, "k", 1), kNdxFailed);
        EXPECT_NE(GetKey(h, "k", e), kNdxOk);
        EXPECT_NE(GetFirst(h, e), kNdxOk);
        EXPECT_NE(GetNext(h, e), kNdxOk);
        EXPECT_NE(GetPrev(h, e), kNdxOk);
        EXPECT_EQ(e, 0);
        EXPECT_EQ(CloseNDX(h), kNdxFailed);
    }
}

TEST_F(IndexEngineTest, ManyHandlesAreSmallNumbersAndFreedNumbersComeBack) {
    std::vector<int> handles;
    for (int i = 0; i < 40; ++i) handles.push_back(Open(2, "MANY" + std::to_string(100 + i) + ".WDX"));
    for (int i = 0; i < 40; ++i) EXPECT_EQ(handles[static_cast<size_t>(i)], i);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(AddKey(handles[static_cast<size_t>(i)], "k", i + 1, 0), kNdxOk);
    ASSERT_EQ(CloseNDX(5), kNdxOk);
    EXPECT_EQ(Open(0, "MANY105.WDX"), 5);
    for (int h : handles) EXPECT_EQ(CloseNDX(h), kNdxOk);
}

TEST_F(IndexEngineTest, OpenModes) {
    int h = 5;
    EXPECT_EQ(OpenNDX(h, dir / "NONE.WDX", 0), kNdxMissing);
    EXPECT_EQ(h, -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "NONE.WDX"));
    EXPECT_EQ(OpenNDX(h, dir / "NONE.WDX", 1), kNdxFailed);
    EXPECT_EQ(OpenNDX(h, dir.path(), 2), kNdxFailed);  // a directory

    h = Open(2);
    AddKey(h, "one", 1, 0);
    CloseNDX(h);
    h = Open(2);  // mode 2 empties
    int32_t e;
    EXPECT_NE(GetFirst(h, e), kNdxOk);
    CloseNDX(h);
    // Found whatever the letter case of its name.
    std::filesystem::rename(dir / "TESTXX00.WDX", dir / "testxx00.wdx");
    h = Open(0, "TESTXX00.WDX");
    EXPECT_EQ(CloseNDX(h), kNdxOk);
    EXPECT_FALSE(std::filesystem::exists(dir / "TESTXX00.WDX"));
}

// A file that is not one of ours fails to open; mode 2 replaces it with an empty index.
TEST_F(IndexEngineTest, ForeignDamagedOrCutFilesFailToOpenAndRebuildReplacesThem) {
    // A real index file to cut short.
    int h = Open(2, "GOOD.WDX");
    for (int i = 1; i <= 3000; ++i) AddKey(h, "key number " + std::to_string(i), i, 0);
    CloseNDX(h);
    const std::string good = ReadFileBytes(dir / "GOOD.WDX");
    ASSERT_GT(good.size(), 8192u);

    auto otherDb = [&](const std::string& path, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const std::vector<Case> cases = {
        {"garbage", [](const std::string& p) { WriteFileBytes(p, std::string(5000, '\x5A')); }},
        {"empty file", [](const std::string& p) { WriteFileBytes(p, ""); }},
        {"short header", [](const std::string& p) { WriteFileBytes(p, "SQLite format 3"); }},
        {"cut off", [&](const std::string& p) { WriteFileBytes(p, good.substr(0, good.size() / 2)); }},
        {"other database", [&](const std::string& p) { otherDb(p, "CREATE TABLE t(x)"); }},
        {"same table, no mark", [&](const std::string& p) {
             otherDb(p, "CREATE TABLE keys(fold BLOB NOT NULL, ord INTEGER NOT NULL, entry INTEGER NOT NULL, "
                        "key BLOB NOT NULL, PRIMARY KEY(fold, ord, entry)) WITHOUT ROWID");
         }},
        {"marked, extra table", [&](const std::string& p) {
             WriteFileBytes(p, good);
             otherDb(p, "CREATE TABLE extra(x)");
         }},
        {"marked, write-ahead log", [&](const std::string& p) {
             WriteFileBytes(p, good);
             otherDb(p, "PRAGMA journal_mode=WAL");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "BAD.WDX";
        std::filesystem::remove(path);
        c.make(path);
        int bad = 7;
        EXPECT_EQ(OpenNDX(bad, path, 0), kNdxFailed);
        EXPECT_EQ(bad, -1);
        ASSERT_EQ(OpenNDX(bad, path, 2), kNdxOk);
        int32_t e;
        EXPECT_NE(GetFirst(bad, e), kNdxOk);
        EXPECT_EQ(AddKey(bad, "x", 1, 0), kNdxOk);
        ASSERT_EQ(CloseNDX(bad), kNdxOk);
        ASSERT_EQ(OpenNDX(bad, path, 0), kNdxOk);
        EXPECT_EQ(Walk(bad), std::vector<int32_t>{1});
        CloseNDX(bad);
    }
}

// The main window holds the key field's index at a key while Save opens the index again,
// deletes that very key and adds others.
TEST_F(IndexEngineTest, SecondHandleChangesKeysUnderAHeldPosition) {
    int a = Open(2);
    for (auto [k, e] : std::vector<std::pair<Text, int32_t>>{{"apple", 1}, {"banana", 2}, {"cherry", 3}}) AddKey(a, k, e, 0);
    CloseNDX(a);
    a = Open(0);
    ASSERT_EQ(Seek(a, "b"), 2);

    int b = Open(0);
    EXPECT_EQ(DeleteKey(b, "banana", 2), kNdxOk);
    AddKey(b, "Blueberry", 2, 0);  // the entry's new key, after where banana stood
    AddKey(b, "avocado", 4, 0);    // before it
    ASSERT_EQ(CloseNDX(b), kNdxOk);

    // On disk now, though handle a is still open.
    WriteFileBytes(dir / "COPY.WDX", ReadFileBytes(dir / "TESTXX00.WDX"));
    EXPECT_EQ(CountKeys(dir / "COPY.WDX"), 4);

    EXPECT_EQ(Next(a), 2);  // Blueberry
    EXPECT_EQ(Next(a), 3);
    EXPECT_EQ(Seek(a, "banana"), 2);
    EXPECT_EQ(Prev(a), 4);  // avocado
    EXPECT_EQ(Prev(a), 1);

    // Emptying the file through another handle leaves a with no further key.
    b = Open(2);
    EXPECT_EQ(Next(a), kEnd);
    CloseNDX(b);
    CloseNDX(a);
    // Once closed, the file is free for others: nothing holds it locked.
    EXPECT_EQ(CountKeys(dir / "TESTXX00.WDX", "BEGIN EXCLUSIVE; INSERT INTO keys VALUES (x'41', 0, 9, x'61'); COMMIT"), 1);
    a = Open(0);  // and the engine sees what they wrote
    EXPECT_EQ(Walk(a), std::vector<int32_t>{9});
    CloseNDX(a);
}

TEST_F(IndexEngineTest, AnEntryGetsEachKeyOnce) {
    for (int32_t firstOrder : {0, 5}) {
        SCOPED_TRACE(firstOrder);
        int h = Open(2);
        AddKey(h, "Same", 1, firstOrder);
        EXPECT_EQ(AddKey(h, "SAME  ", 1, 0), kNdxOk);
        EXPECT_EQ(AddKey(h, "same", 1, 3), kNdxOk);
        AddKey(h, "same", 2, 0);
        EXPECT_EQ(Walk(h), firstOrder == 0 ? (std::vector<int32_t>{1, 2}) : (std::vector<int32_t>{2, 1}));
        // The key goes whatever order it was added with.
        EXPECT_EQ(DeleteKey(h, "same", 1), kNdxOk);
        EXPECT_EQ(DeleteKey(h, "same", 1), kNdxNoKey);
        EXPECT_EQ(Walk(h), (std::vector<int32_t>{2}));
        CloseNDX(h);
    }
}

// Writes through a handle reach the file together when it closes: a process killed before
// the close leaves the index as of the last close.
TEST_F(IndexEngineTest, KilledProcessLeavesTheIndexAsOfItsLastClose) {
    const std::string path = dir / "KILLED.WDX";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int h = -1;
        if (OpenNDX(h, path, 2) != kNdxOk) _exit(1);
        AddKey(h, "kept", 1, 0);
        if (CloseNDX(h) != kNdxOk) _exit(1);
        OpenNDX(h, path, 0);
        DeleteKey(h, "kept", 1);
        for (int i = 2; i < 5000; ++i) AddKey(h, "lost " + std::to_string(i), i, 0);
        _exit(0);  // no close
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    int h = -1;
    ASSERT_EQ(OpenNDX(h, path, 0), kNdxOk);
    EXPECT_EQ(Walk(h), std::vector<int32_t>{1});
    CloseNDX(h);
}

TEST_F(IndexEngineTest, BulkBuildMatchesKeysAddedOneByOne) {
    const std::vector<std::pair<Text, int32_t>> keys = {
        {"Mellow  ", 1}, {"love me", 2}, {"LOVE ME", 3}, {"", 4}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 5},
        {"abcdefghijklmnopqrstuvwx", 6}, {"\xE9t\xE9", 7}, {"\xC9T\xC9", 8}, {"lovely", 9}};
    int h = Open(2, "ONEBYONE.WDX");
    std::vector<NdxKeyRow> rows;
    for (auto& [k, e] : keys) {
        AddKey(h, k, e, 0);
        rows.push_back(MakeNdxKeyRow(k.data(), k.size(), e));
    }
    rows.push_back(rows.front());  // the same key of the same entry twice
    const auto want = Walk(h);
    CloseNDX(h);
    WriteFileBytes(dir / "BULK.WDX", "not an index");
    ASSERT_EQ(BuildNDX(dir / "BULK.WDX", rows), kNdxOk);
    EXPECT_EQ(ReadFileBytes(dir / "BULK.WDX"), "not an index");  // until it is put in place
    ASSERT_EQ(PlaceNDX(dir / "BULK.WDX", true), kNdxOk);
    EXPECT_FALSE(std::filesystem::exists(dir / "BULK.WDX.new"));
    h = Open(0, "BULK.WDX");
    EXPECT_EQ(Walk(h), want);
    EXPECT_EQ(Seek(h, "LOVE"), 2);
    CloseNDX(h);

    // A cancelled build leaves the file as it was.
    const std::string before = FileDigest(dir / "BULK.WDX");
    std::atomic<bool> cancel{true};
    EXPECT_EQ(BuildNDX(dir / "BULK.WDX", rows, &cancel), kNdxCancelled);
    EXPECT_EQ(FileDigest(dir / "BULK.WDX"), before);
    EXPECT_FALSE(std::filesystem::exists(dir / "BULK.WDX.new"));
    // As does one that is thrown away.
    ASSERT_EQ(BuildNDX(dir / "BULK.WDX", rows), kNdxOk);
    ASSERT_EQ(PlaceNDX(dir / "BULK.WDX", false), kNdxOk);
    EXPECT_EQ(FileDigest(dir / "BULK.WDX"), before);
    EXPECT_FALSE(std::filesystem::exists(dir / "BULK.WDX.new"));
}

// Rows added into a copy of an index ask how far they are every 4096 rows, and stop when
// told to.
TEST_F(IndexEngineTest, RowsAddedIntoACopyReportAndStopWhenTold) {
    std::vector<NdxKeyRow> base;
    for (int32_t e = 1; e <= 3; ++e) base.push_back(MakeNdxKeyRow("base", 4, e));
    ASSERT_EQ(BuildNDX(dir / "BASE.WDX", base), kNdxOk);
    ASSERT_EQ(PlaceNDX(dir / "BASE.WDX", true), kNdxOk);
    std::vector<NdxKeyRow> rows;
    for (int32_t e = 4; e <= 9000; ++e) {
        const std::string key = "k" + std::to_string(e * 7919 % 9001);
        rows.push_back(MakeNdxKeyRow(key.data(), key.size(), e));
    }
    for (bool go : {true, false}) {
        SCOPED_TRACE(go ? "going on" : "stopped");
        WriteFileBytes(dir / "COPY.WDX", ReadFileBytes(dir / "BASE.WDX"));
        std::vector<size_t> asked;
        std::vector<NdxKeyRow> added = rows;
        const int rc = AddRowsInto(dir / "COPY.WDX", 3, added, [&](size_t done) {
            asked.push_back(done);
            return go;
        });
        EXPECT_EQ(rc, go ? kNdxOk : kNdxCancelled);
        EXPECT_EQ(asked, go ? (std::vector<size_t>{4096, 8192}) : std::vector<size_t>{4096});
        if (go) {
            EXPECT_EQ(CountKeys(dir / "COPY.WDX"), 9000);
        }
    }
}

TEST_F(IndexEngineTest, BulkBuildKeepsOrderValuesAsAddKeyDoes) {
    // Equal keys follow their order values, whatever the entry numbers; a shorter key
    // comes before a longer one it begins.
    const struct {
        Text key;
        int32_t entry, order;
    } keys[] = {{"same", 1, 30}, {"SAME", 2, 10}, {"Same", 3, 20}, {"sam", 4, 99}, {"\xE9t\xE9", 5, 2},
                {"\xC9T\xC9", 6, 1}, {"zz", 7, 0}, {"same", 8, 0}};
    int h = Open(2, "ONEBYONE.WDX");
    std::vector<NdxKeyRow> rows;
    for (const auto& k : keys) {
        AddKey(h, k.key, k.entry, k.order);
        rows.push_back(MakeNdxKeyRow(k.key.data(), k.key.size(), k.entry));
        rows.back().order = k.order;
    }
    const auto want = Walk(h);
    CloseNDX(h);
    ASSERT_EQ(want, (std::vector<int32_t>{4, 8, 2, 3, 1, 7, 6, 5}));
    std::reverse(rows.begin(), rows.end());
    ASSERT_EQ(BuildNDX(dir / "BULK.WDX", rows), kNdxOk);
    ASSERT_EQ(PlaceNDX(dir / "BULK.WDX", true), kNdxOk);
    h = Open(0, "BULK.WDX");
    EXPECT_EQ(Walk(h), want);
    // Keys of any order are found by entry: a delete finds entry 3's key (order 20), and
    // entry 1's key is not added a second time.
    EXPECT_EQ(DeleteKey(h, "same", 3), kNdxOk);
    EXPECT_EQ(AddKey(h, "SAME", 1, 0), kNdxOk);
    EXPECT_EQ(Walk(h), (std::vector<int32_t>{4, 8, 2, 1, 7, 6, 5}));
    CloseNDX(h);
}

// Rows given a part at a time make the very file that the same rows given at once make,
// whatever the parts (a row repeated across two parts is kept once); rows out of key
// order, a source that fails and a cancel leave no new file behind.
TEST_F(IndexEngineTest, BulkBuildFromPartsMatchesTheBuildFromAllRows) {
    const Text texts[] = {"same", "SAME", "Same ", "sam", "\xE9t\xE9", "\xC9T\xC9", "zz", "abcdefghijklmnopqrstuvwxyz", ""};
    std::vector<NdxKeyRow> rows;  // rows[e - 1] is entry e's
    for (int32_t e = 1; e <= 300; ++e) {
        const Text& t = texts[e % 9];
        rows.push_back(MakeNdxKeyRow(t.data(), t.size(), e));
        rows.back().order = e * 37 % 101;
    }
    std::vector<NdxKeyRow> all = rows;
    ASSERT_EQ(BuildNDX(dir / "ALL.WDX", all), kNdxOk);
    ASSERT_EQ(PlaceNDX(dir / "ALL.WDX", true), kNdxOk);
    int h = Open(0, "ALL.WDX");
    const std::vector<int32_t> walk = Walk(h);
    CloseNDX(h);
    ASSERT_EQ(walk.size(), rows.size());
    std::vector<NdxKeyRow> inOrder;
    for (int32_t e : walk) inOrder.push_back(rows[static_cast<size_t>(e - 1)]);

    enum Trouble { None, Repeated, OutOfOrder, SourceFails, Cancelled };
    const struct {
        Trouble trouble;
        std::vector<size_t> parts;
        int result;
    } cases[] = {
        {None, {300}, kNdxOk},
        {None, {1, 63, 64, 65, 107}, kNdxOk},
        {Repeated, {64, 100, 136}, kNdxOk},
        {OutOfOrder, {64, 100, 136}, kNdxFailed},
        {SourceFails, {64, 100, 136}, kNdxFailed},
        {Cancelled, {64, 100, 136}, kNdxCancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.trouble << " in " << c.parts.size() << " parts");
        WriteFileBytes(dir / "PARTS.WDX", "not an index");
        std::vector<std::vector<NdxKeyRow>> parts;
        size_t at = 0;
        for (size_t n : c.parts) {
            parts.emplace_back(inOrder.begin() + static_cast<long>(at), inOrder.begin() + static_cast<long>(at + n));
            at += n;
        }
        if (c.trouble == Repeated) parts[1].insert(parts[1].begin(), parts[0].back());
        if (c.trouble == OutOfOrder) std::swap(parts[0].back(), parts[1].front());
        std::atomic<bool> cancel{false};
        size_t calls = 0;
        const int rc = BuildNDXFrom(
            dir / "PARTS.WDX",
            [&](std::span<const NdxKeyRow>& part) {
                if (c.trouble == SourceFails && calls == 2) return false;
                if (c.trouble == Cancelled && calls == 1) cancel = true;
                part = calls < parts.size() ? std::span<const NdxKeyRow>(parts[calls]) : std::span<const NdxKeyRow>();
                ++calls;
                return true;
            },
            &cancel);
        EXPECT_EQ(rc, c.result);
        if (rc != kNdxOk) {
            EXPECT_FALSE(std::filesystem::exists(dir / "PARTS.WDX.new"));
            EXPECT_EQ(ReadFileBytes(dir / "PARTS.WDX"), "not an index");
            continue;
        }
        ASSERT_EQ(PlaceNDX(dir / "PARTS.WDX", true), kNdxOk);
        EXPECT_EQ(FileDigest(dir / "PARTS.WDX"), FileDigest(dir / "ALL.WDX"));
        h = Open(0, "PARTS.WDX");
        EXPECT_EQ(Walk(h), walk);
        CloseNDX(h);
    }
}

}  // namespace
