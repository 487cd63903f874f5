// Export of catalog entries to a dBase III file: field names and layout, texts, totals,
// the name prompt and its overwrite question, refusals, and a replaced file that is
// only ever the old one or the new one whole.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "catalogkit.h"
#include "dbase/dbfengine.h"
#include "dbase/dbfexport.h"
#include "dialogs/scripted_prompts.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "testkit.h"

namespace {

class DbfExportTest : public ZelTest {
protected:
    // Pins the short date format so date texts do not depend on the machine's settings.
    DbfExportTest() { gShortDateFormat = "MM/dd/yy"; }

    // Opens catalog NAME of the scratch directory as the current catalog.
    void Open(const std::string& name) {
        // The export reads gCatalogName, gDataFile and gSettings, so all three are set together
        // before any export call.
        gCatalogName = name;
        gDataFile = OpenCatalog(dir.path(), name);
        ASSERT_GT(gDataFile, 0);
        ReadCatalogSettings(name, gSettings);
    }

    // Exports entries 1 to EntryCount to path; answers CloseDbf3's result.
    bool ExportAll(const std::string& path) {
        // Drives the export in the order it needs: CreateExportDbf, one WriteDbf3Record per entry
        // in number order, then CloseDbf3. The handle and count are threaded through every call.
        int16_t handle = -1, count = 0;
        CreateExportDbf(path, handle, count);
        Entry e;
        for (int32_t n = 1; n <= gHeader.EntryCount; ++n) {
            ReadEntry(e, gHeader, n, gDataFile);
            WriteDbf3Record(e, handle, count);
        }
        return CloseDbf3(handle);
    }

    struct ReadBack {
        std::vector<std::string> names;
        std::vector<int> lengths;
        std::vector<std::string> records;
    };
    ReadBack Read(const std::string& path) {
        ReadBack r;
        int16_t h = -1, status = 0, type = 3;
        std::string name = path;
        // Opened read-only with the header in memory, so reading the result back cannot change it.
        DbfOpen(h, status, name, type, kDbfHeaderInMemory | kDbfReadOnly);
        EXPECT_EQ(status, 0);
        if (status != 0) return r;
        bool memo = false;
        int32_t records = 0;
        int16_t fields = 0, length = 0;
        Text updated;
        DbfGetInfo(h, status, type, memo, records, fields, length, updated);
        for (int16_t i = 1; i <= fields; ++i) {
            int16_t number = i, len = 0, dec = 0;
            Text fname, ftype;
            DbfGetFieldInfo(h, status, number, fname, ftype, len, dec);
            // Names are cut at the first NUL in case they carry the stored NUL fill.
            r.names.push_back(fname.substr(0, fname.find('\0')));
            r.lengths.push_back(len);
        }
        for (int32_t n = 1; n <= records; ++n) {
            int32_t at = n;
            Text rec;
            DbfReadRecord(h, status, at, rec);
            r.records.push_back(rec);
        }
        DbfClose(h, status, 0);
        return r;
    }

    // Sorted file names of the scratch directory, for checking that an export leaves no stray
    // file.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(DbfExportTest, FieldNamesAreMappedToTheDbaseRule) {
    const std::pair<std::string, std::string> cases[] = {
        {"Title", "TITLE"},          {"Composer name", "COMPOSER_N"}, {"Year of issue", "YEAR_OF_IS"},
        {"Line 21", "LINE_21"},      {"Artist name 1", "ARTIST_NAM"}, {"1st line", "1ST_LINE"},
        {" Notes", "_NOTES"},        {"Gr\xF6\xDF" "e  ", "GR__E"},   {"", ""},
    };
    // Each blank or non-ASCII letter becomes '_', the rest is upper-cased and cut to ten, and
    // trailing blanks are dropped. "Gr", two non-ASCII bytes, "e" and two blanks give GR__E; a
    // leading blank gives _NOTES.
    for (const auto& [name, mapped] : cases) {
        Text t = name;
        MakeDbfFieldName(t);
        EXPECT_EQ(t, mapped) << name;
    }
}

TEST_F(DbfExportTest, UsedFieldsBecomeCharacterFieldsWithTheirTextsAndTotals) {
    MakeTestCatalog(dir.path(), "SONGS",
                    {{"Title", 10}, {"Composer name", 12}, {"Unused", 0}, {"Year of issue", 6, kSumField}},
                    {{"Caf\xE9", "Sat\xEF" "e", "", "12.50"}, {"Two", "B", "", "7"}, {"Three", "C", "", "abc"}});
    Open("SONGS");
    gTotals.fill(SumTotal{});
    // 99 shows that the export sets gDbfLastRecord to the count it wrote, 3, rather than adding to
    // it.
    gDbfLastRecord = 99;
    ASSERT_TRUE(ExportAll(dir / "OUT.DBF"));
    EXPECT_EQ(gDbfLastRecord, 3);
    // Only the sum field is totalled: 12.50 + 7 = 19.5. The non-numeric "abc" adds nothing.
    EXPECT_EQ(gTotals[3].Exact(), "19.5");
    const ReadBack r = Read(dir / "OUT.DBF");
    EXPECT_EQ(r.names, (std::vector<std::string>{"TITLE", "COMPOSER_N", "YEAR_OF_IS"}));
    EXPECT_EQ(r.lengths, (std::vector<int>{10, 12, 6}));
    ASSERT_EQ(r.records.size(), 3u);
    // The field of length 0 is left out. The texts keep their Windows-1252 bytes and are padded to
    // 10, 12 and 6 after the flag byte.
    EXPECT_EQ(r.records[0], " Caf\xE9      Sat\xEF" "e       12.50 ");
    EXPECT_EQ(r.records[2], " Three     C           abc   ");
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(DbfExportTest, ABlankFieldNameBecomesFieldAndItsPlaceInTheFile) {
    // The places in the file count the used fields only; a name taken already gets a suffix.
    MakeTestCatalog(dir.path(), "BLANKS",
                    {{"Title", 10}, {"", 8}, {"Unused", 0}, {"    ", 6}, {"Field3", 5}, {"", 4}},
                    {{"One", "two", "", "three", "four", "five"}});
    Open("BLANKS");
    ASSERT_TRUE(ExportAll(dir / "OUT.DBF"));
    const ReadBack r = Read(dir / "OUT.DBF");
    // Places count used fields only: Title 1, blank 2, blank 3, Field3 4, blank 5. The blank at
    // place 3 would be FIELD3, which the next field's own name takes, so it becomes FIELD3_2 even
    // though Field3 comes after it.
    EXPECT_EQ(r.names, (std::vector<std::string>{"TITLE", "FIELD2", "FIELD3_2", "FIELD3", "FIELD5"}));
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.records[0], " One       two     three four five");
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(DbfExportTest, NoEntriesGiveAFileWithItsFieldsAndNoRecords) {
    MakeTestCatalog(dir.path(), "EMPTY", {{"Title", 10}}, {});
    Open("EMPTY");
    ASSERT_TRUE(ExportAll(dir / "OUT.DBF"));
    const ReadBack r = Read(dir / "OUT.DBF");
    EXPECT_EQ(r.names, std::vector<std::string>{"TITLE"});
    EXPECT_TRUE(r.records.empty());
}

TEST_F(DbfExportTest, RefusedFieldNamesShowOneMessageAndLeaveNoFile) {
    struct Case {
        std::vector<FieldSpec> fields;
        std::string error;
    };
    const Case cases[] = {
        {{{"Artist name 1", 8}, {"Artist name 2", 8}}, "Error 109\r\nInvalid field name; already in use"},
        {{{"1st line", 8}}, "Error 106\r\nInvalid field name"},
        {{{" Notes", 8}}, "Error 106\r\nInvalid field name"},
    };
    for (const Case& c : cases) {
        MakeTestCatalog(dir.path(), "BAD", c.fields, {{"a", "b"}});
        Open("BAD");
        msgs.Clear();
        // An earlier export's count is not reported by a failed one.
        gDbfLastRecord = 25;
        const std::string path = dir / "OUT.DBF";
        // handle starts at 7 to show that a refused create sets it to -1. The later write and
        // close then fail on that handle.
        int16_t handle = 7, count = 0;
        CreateExportDbf(path, handle, count);
        EXPECT_EQ(handle, -1);
        Entry e;
        ReadEntry(e, gHeader, 1, gDataFile);
        EXPECT_FALSE(WriteDbf3Record(e, handle, count));
        EXPECT_FALSE(CloseDbf3(handle));
        // Exactly one message: the engine's error text followed by where it happened. The
        // duplicate is ARTIST_NAM from both names, and 1ST_LINE and _NOTES break the name rule.
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{c.error + "When Creating DBaseIII File: " + path});
        EXPECT_EQ(gDbfLastRecord, 0);
        EXPECT_FALSE(FileExists(path));
        CloseCatalogFile(gDataFile);
        // No file with ".~" in its name may be left in the directory after a refused export.
        for (const std::string& f : Listing()) EXPECT_EQ(f.find(".~"), std::string::npos) << f;
    }
}

TEST_F(DbfExportTest, ThePromptProposesTheCatalogAndAsksBeforeReplacingAFileInAnyLetterCase) {
    ScriptedPrompts prompts;
    gCatalogName = "SONGS";
    WriteFileBytes(dir / "songs.dbf", std::string(5000, 'x'));
    struct Case {
        std::optional<Text> typed;
        std::vector<MsgAnswer> answers;
        std::string name;
        size_t questions;
    };
    // A cancelled prompt gives an empty name with no question. A name whose file exists in another
    // letter case asks once, giving "" on No and the typed name on Yes. A new name asks nothing.
    const Case cases[] = {
        {std::nullopt, {}, "", 0},
        {Text("SONGS"), {MsgAnswer::No}, "", 1},
        {Text("SONGS"), {MsgAnswer::Yes}, "SONGS", 1},
        {Text("Other1"), {}, "Other1", 0},
    };
    for (const Case& c : cases) {
        prompts.Answer(c.typed);
        for (MsgAnswer a : c.answers) msgs.Answer(a);
        msgs.Clear();
        // "stale" shows that every path, the cancel included, overwrites the name.
        Text name = "stale";
        AskExportDbfName(name);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(msgs.shown.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(msgs.shown[0].text, "DBASE III File: " + dir.path() + "/songs.dbf already exists, OVERWRITE?");
            EXPECT_EQ(msgs.shown[0].buttons, MsgButtons::YesNo);
        }
    }
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked[0].caption, "DBASE III Export");
    EXPECT_EQ(prompts.asked[0].label, "Enter DBASEIII File Name, Extension will be .DBF");
    EXPECT_EQ(prompts.asked[0].preset, "SONGS");
    EXPECT_EQ(prompts.asked[0].maxLength, 8);

    // Yes replaces the file that was found, keeping its name, and leaves no old bytes.
    MakeTestCatalog(dir.path(), "SONGS", {{"Title", 10}}, {{"One"}});
    Open("SONGS");
    // ExportDbfPath resolves SONGS to the existing songs.dbf. The export writes there and creates
    // no SONGS.DBF, and its one 11-byte record keeps the file far below the 5000 old bytes.
    ASSERT_TRUE(ExportAll(ExportDbfPath("SONGS")));
    EXPECT_EQ(Read(dir / "songs.dbf").records, std::vector<std::string>{" One       "});
    EXPECT_FALSE(std::filesystem::exists(dir / "SONGS.DBF"));
    EXPECT_LT(ReadFileBytes(dir / "songs.dbf").size(), 100u);
}

// Writes beyond a file-size limit fail with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // Ignoring SIGXFSZ turns an over-limit write into an EFBIG failure. Under the default
        // action the signal would end the test process.
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = old_;
        l.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

TEST_F(DbfExportTest, AWriteCutShortKeepsTheOldFileAndIsToldOnce) {
    std::vector<std::vector<std::string>> entries(3000, {"Some title", "Someone"});
    MakeTestCatalog(dir.path(), "BIG", {{"Title", 20}, {"Artist", 20}}, entries);
    Open("BIG");
    const std::string path = dir / "OUT.DBF";
    WriteFileBytes(path, "the old file");
    // Each limit lies below the finished file: 97 header bytes plus 3000 records of 41 bytes. So
    // every run fails, at a different stage.
    for (rlim_t limit : {rlim_t{200}, rlim_t{40000}, rlim_t{100000}}) {
        msgs.Clear();
        bool closed = true;
        {
            FileSizeLimit cap(limit);
            closed = ExportAll(path);
        }
        EXPECT_FALSE(closed) << limit;
        ASSERT_EQ(msgs.shown.size(), 1u) << limit;
        // The engine's error text, then where it happened: nothing follows the writing one.
        const std::string& text = msgs.shown[0].text;
        const bool writing = text.find("\r\nDisk fullWhen Writing DBaseIII File: ") != std::string::npos &&
                             text.ends_with("File: ");
        EXPECT_TRUE(writing || text.ends_with("\r\nDisk fullWhen Closing DBIII File")) << limit << ": " << text;
        EXPECT_EQ(msgs.shown[0].icon, MsgIcon::Exclamation) << limit;
        // However the write failed, the old file is untouched and only the catalog's two files and
        // OUT.DBF remain.
        EXPECT_EQ(ReadFileBytes(path), "the old file") << limit;
        EXPECT_EQ(Listing(), (std::vector<std::string>{"BIG.DAT", "BIG.SET", "OUT.DBF"})) << limit;
    }
}

TEST_F(DbfExportTest, AKilledExportLeavesTheOldFileOrTheNewOneWhole) {
    std::vector<std::vector<std::string>> entries(2000, {"Title", "Artist"});
    MakeTestCatalog(dir.path(), "BIG", {{"Title", 20}, {"Artist", 20}}, entries);
    Open("BIG");
    const std::string path = dir / "OUT.DBF";
    ASSERT_TRUE(ExportAll(path));
    const std::string whole = ReadFileBytes(path);
    // Ends after the creation, after k records, and after the close.
    for (int stop : {0, 1, 1000, 2000, -1}) {
        WriteFileBytes(path, "the old file");
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child copies the parent's open catalog and globals through fork. It ends with _exit,
        // so no test-framework teardown or atexit handler runs in it.
        if (child == 0) {
            int16_t handle = -1, count = 0;
            CreateExportDbf(path, handle, count);
            Entry e;
            for (int32_t n = 1; n <= gHeader.EntryCount; ++n) {
                // stop counts records already written, so n - 1 == stop ends before entry n. Stop
                // 0 thus ends right after CreateExportDbf, and -1 never matches.
                if (n - 1 == stop) ::_exit(9);
                ReadEntry(e, gHeader, n, gDataFile);
                WriteDbf3Record(e, handle, count);
            }
            // 2000 is the entry count, so this stop ends after the last record and before
            // CloseDbf3.
            if (stop == 2000) ::_exit(9);
            CloseDbf3(handle);
            ::_exit(9);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = ReadFileBytes(path);
        // Until the close the path still holds the old bytes. After it, the path holds a file the
        // size of the complete export.
        EXPECT_TRUE(now == "the old file" || now.size() == whole.size()) << stop;
        EXPECT_EQ(now == "the old file", stop != -1) << stop;
    }
}

}  // namespace
