// Files written by the engine read back in independent dBase readers (python3-dbfread,
// python3-dbf, GDAL's ogrinfo), and files written by python3-dbf and shapelib's
// dbfcreate/dbfadd open in the engine with the same values. A missing tool fails the test
// with the package to install (tools/install-deps installs them all).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "catalogkit.h"
#include "dbase/dbfexport.h"
#include "dbase/dbfimport.h"
#include "dbftest.h"
#include "storage/catalog.h"
#include "storage/text1252.h"

// environ is handed to posix_spawnp, so child programs run with this process's environment, PATH
// included.
extern char** environ;

namespace {

// exitCode stays -1 when the pipe or the spawn fails, or when the child does not exit normally.
struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs a program with an argument list (no shell) and collects what it prints.
RunResult RunProgram(const std::vector<std::string>& argv) {
    RunResult r;
    int fds[2];
    // Without a pipe there is nothing to read, so the result keeps exit code -1 and empty output.
    if (::pipe(fds) != 0) return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout and stderr both go to the pipe's write end, so their interleaved output
    // arrives in one string.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // The child drops its copy of the read end, which it never uses.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args;
    // posix_spawnp takes non-const char pointers. The strings in argv outlive the call, and the
    // list must end with a null pointer.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // With no slash in args[0], posix_spawnp searches PATH for the program. kPython is an absolute
    // path and is used as given.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent closed its write end first. read therefore returns 0 once the child side closes
    // the pipe, and the loop cannot hang on a copy held by this process.
    if (rc == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0) r.output.append(buf, static_cast<size_t>(n));
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal also counts as -1.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::close(fds[0]);
    return r;
}

constexpr const char* kPython = "/usr/bin/python3";

// Fails the test when a tool is missing, naming the Debian package that brings it.
bool Require(const std::vector<std::string>& probe, const char* package) {
    // Exit code 0 means the tool is present. Anything else, including -1 from a failed spawn,
    // fails the test without stopping it, and the caller returns early.
    RunResult r = RunProgram(probe);
    if (r.exitCode != 0) {
        ADD_FAILURE() << "missing tool: " << probe[0] << " (Debian package " << package
                      << "; run tools/install-deps)\n" << r.output;
        return false;
    }
    return true;
}

bool HavePythonModule(const char* module, const char* package) {
    // The module is probed by importing it in the same interpreter that runs the scripts below.
    return Require({kPython, "-c", std::string("import ") + module}, package);
}

bool HaveProgram(const char* program, const char* package) {
    // Only these three folders are searched, not PATH, and the file found must be executable.
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (::access((std::string(dir) + program).c_str(), X_OK) == 0) return true;
    ADD_FAILURE() << "missing tool: " << program << " (Debian package " << package << "; run tools/install-deps)";
    return false;
}

// Prints a file's year of last change, its fields and its records (live ones, then the
// deleted ones), one per line, through python3-dbfread.
const char* kDbfreadScript = R"(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], load=True, encoding='cp1252')
print('year', t.date.year)
for f in t.fields: print('field', f.name, f.type, f.length, f.decimal_count)
for mark, recs in ((' ', t.records), ('*', t.deleted)):
    for r in recs: print('record', mark + '|'.join(str(v) for v in r.values()))
)";

// The same through python3-dbf, records in file order with their deletion mark.
const char* kDbfScript = R"(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp1252')
t.open(dbf.READ_ONLY)
print('year', t.last_update.year)
for n in t.field_names:
    info = t.field_info(n)
    print('field', n.upper(), chr(info[0]), info[1], info[2])
for r in t:
    vals = [str(v).rstrip() if isinstance(v, str) else str(v) for v in r]
    print('record', ('*' if dbf.is_deleted(r) else ' ') + '|'.join(vals))
t.close()
)";

// Writes a file through python3-dbf: two live records and a deleted one.
const char* kDbfWriteScript = R"(
import sys, dbf, datetime
t = dbf.Table(sys.argv[1], 'name C(10); age N(3,0); born D; ok L; pay N(8,2)', dbf_type='db3', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('Smith', 42, datetime.date(1959, 7, 4), True, 12.5))
t.append(('M\u00fcller', 7, None, False, -3.25))
t.append(('Gone', 1, datetime.date(2000, 2, 29), True, 0))
dbf.delete(t[2])
t.close()
)";

class DbfInteropTest : public DbfTest {
protected:
    // The engine's file: every field type it writes, a deleted record, a Windows-1252 byte.
    std::string WriteEngineFile() {
        std::string path = dir / "ENGINE.DBF";
        int16_t h = 0, st = -1;
        DbfCreate(path, h,
                  FieldTable({{"NAME", 'C', 10}, {"AGE", 'N', 3}, {"PAY", 'N', 8, 2}, {"BORN", 'D', 8}, {"OK", 'L', 1}}),
                  6, st);
        EXPECT_EQ(st, 0);
        // Each row starts with the deletion mark, "" for live and "*" for deleted, then one text
        // per field. Dates go in as MM/dd/yy: 07/04/59 reads back as 1959-07-04 and 02/29/00 as
        // 2000-02-29, and an empty date reads back as None.
        std::vector<std::vector<Text>> rows = {{"", "Smith", "42", "12.50", "07/04/59", "T"},
                                               {"*", "Jones", "7", "-3.25", "", "F"},
                                               {"", "M\xFCller", "100", "0.00", "02/29/00", "F"}};
        for (auto& row : rows) {
            // fc is the number of field texts after the mark, five here.
            int16_t fc = 5;
            int32_t n = 0;
            DbfAddRecord(h, st, fc, row, n);
            EXPECT_EQ(st, 0);
        }
        DbfClose(h, st, 0);
        EXPECT_EQ(st, 0);
        return path;
    }
    // The readers see the file stamped with the year of writing, so the expected year is computed
    // from today's local date.
    static int ThisYear() {
        std::time_t now = std::time(nullptr);
        std::tm tm {};
        localtime_r(&now, &tm);
        return tm.tm_year + 1900;
    }
    // All records of a file opened in the engine, as stored.
    std::vector<Text> EngineRecords(const std::string& file, std::vector<std::string>* fieldLines = nullptr) {
        std::string name = file;
        int16_t h = 0, st = -1, type = 3;
        DbfOpen(h, st, name, type, 4);
        EXPECT_EQ(st, 0) << file;
        std::vector<Text> out;
        // When the open fails, nothing is read and the caller gets no records.
        if (st != 0) return out;
        int16_t fields = 0, rl = 0;
        bool memo = false;
        int32_t count = 0;
        Text date;
        DbfGetInfo(h, st, type, memo, count, fields, rl, date);
        // Field lines are gathered only when a vector is passed. Each line gives name, type,
        // length and decimals.
        for (int16_t i = 1; fieldLines && i <= fields; ++i) {
            int16_t n = i, len = 0, dec = 0;
            Text fname, ftype;
            DbfGetFieldInfo(h, st, n, fname, ftype, len, dec);
            fieldLines->push_back(fname + " " + ftype + " " + std::to_string(len) + " " + std::to_string(dec));
        }
        // Records are numbered from 1 and come back raw, deletion flag first, with deleted records
        // included.
        for (int32_t i = 1; i <= count; ++i) {
            int32_t n = i;
            Text rec;
            DbfReadRecord(h, st, n, rec);
            EXPECT_EQ(st, 0);
            out.push_back(rec);
        }
        DbfClose(h, st, 0);
        return out;
    }
};

TEST_F(DbfInteropTest, EngineFileReadsBackInDbfread) {
    if (!HavePythonModule("dbfread", "python3-dbfread")) return;
    std::string path = WriteEngineFile();
    // dbfread lists live records before deleted ones, so the deleted Jones comes last. The
    // Windows-1252 byte is expected back as its two-byte UTF-8 form.
    RunResult r = RunProgram({kPython, "-c", kDbfreadScript, path});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string want = "year " + std::to_string(ThisYear()) + "\n" +
                       "field NAME C 10 0\nfield AGE N 3 0\nfield PAY N 8 2\nfield BORN D 8 0\nfield OK L 1 0\n"
                       "record  Smith|42|12.5|1959-07-04|True\n"
                       "record  M\xC3\xBCller|100|0.0|2000-02-29|False\n"
                       "record *Jones|7|-3.25|None|False\n";
    EXPECT_EQ(r.output, want);
}

TEST_F(DbfInteropTest, EngineFileReadsBackInPythonDbf) {
    if (!HavePythonModule("dbf", "python3-dbf")) return;
    std::string path = WriteEngineFile();
    // python3-dbf keeps file order, so Jones is second, with the '*' mark that the script adds for
    // deleted records.
    RunResult r = RunProgram({kPython, "-c", kDbfScript, path});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string want = "year " + std::to_string(ThisYear()) + "\n" +
                       "field NAME C 10 0\nfield AGE N 3 0\nfield PAY N 8 2\nfield BORN D 8 0\nfield OK L 1 0\n"
                       "record  Smith|42|12.5|1959-07-04|True\n"
                       "record *Jones|7|-3.25|None|False\n"
                       "record  M\xC3\xBCller|100|0.0|2000-02-29|False\n";
    EXPECT_EQ(r.output, want);
}

TEST_F(DbfInteropTest, EngineFileReadsBackInOgrinfo) {
    if (!HaveProgram("ogrinfo", "gdal-bin")) return;
    std::string path = WriteEngineFile();
    // -ro opens the file read-only, -al lists every feature of every layer, and -q leaves out the
    // summary.
    RunResult r = RunProgram({"ogrinfo", "-ro", "-al", "-q", path});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string& o = r.output;
    // GDAL shows the header's last-update date as metadata, and only its year is checked here.
    EXPECT_NE(o.find("DBF_DATE_LAST_UPDATE=" + std::to_string(ThisYear()) + "-"), std::string::npos) << o;
    // The logical field shows as a String holding T, and PAY keeps both decimals as 12.50.
    for (const char* line : {"NAME (String) = Smith", "AGE (Integer) = 42", "PAY (Real) = 12.50",
                             "BORN (Date) = 1959/07/04", "OK (String) = T", "AGE (Integer) = 100",
                             "BORN (Date) = 2000/02/29"})
        EXPECT_NE(o.find(line), std::string::npos) << line << "\n" << o;
    // The deleted record 2 is not among the features (numbered from 0).
    EXPECT_EQ(o.find("Jones"), std::string::npos) << o;
    EXPECT_EQ(o.find("OGRFeature(ENGINE):1"), std::string::npos) << o;
    EXPECT_NE(o.find("OGRFeature(ENGINE):2"), std::string::npos) << o;
}

TEST_F(DbfInteropTest, PythonDbfFileOpensInTheEngine) {
    if (!HavePythonModule("dbf", "python3-dbf")) return;
    std::string path = dir / "made.dbf";
    RunResult r = RunProgram({kPython, "-c", kDbfWriteScript, path});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> fields;
    std::vector<Text> records = EngineRecords(path, &fields);
    // The engine reports the fields in file order. python3-dbf gave AGE no decimals.
    EXPECT_EQ(fields, (std::vector<std::string>{"NAME C 10 0", "AGE N 3 0", "BORN D 8 0", "OK L 1 0", "PAY N 8 2"}));
    ASSERT_EQ(records.size(), 3u);
    // The raw record is the flag, NAME 10, AGE 3 right-aligned, BORN 8 as YYYYMMDD, OK 1 and PAY 8
    // right-aligned.
    EXPECT_EQ(records[0], " Smith      4219590704T   12.50");
    // The date written as None is stored as eight spaces.
    EXPECT_EQ(records[1], " M\xFCller      7        F   -3.25");
    // For the deleted record only the first 14 bytes are compared: the flag plus 10 plus 3.
    EXPECT_EQ(records[2].substr(0, 14), "*Gone        1");
}

TEST_F(DbfInteropTest, ShapelibFileOpensInTheEngine) {
    if (!HaveProgram("dbfcreate", "shapelib") || !HaveProgram("dbfadd", "shapelib")) return;
    std::string path = dir / "shp.dbf";
    // -s adds a string field of the given width, and -n adds a numeric field with width and
    // decimals.
    RunResult r = RunProgram({"dbfcreate", path, "-s", "TITLE", "20", "-n", "YEAR", "4", "0", "-n", "PRICE", "8", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = RunProgram({"dbfadd", path, "Blue Train", "1957", "12.5"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = RunProgram({"dbfadd", path, "Kind of Blue", "1959", "9.99"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> fields;
    std::vector<Text> records = EngineRecords(path, &fields);
    EXPECT_EQ(fields, (std::vector<std::string>{"TITLE C 20 0", "YEAR N 4 0", "PRICE N 8 2"}));
    ASSERT_EQ(records.size(), 2u);
    // Numbers are right-aligned in their widths, and 12.5 is stored as 12.50 because of the 2
    // decimals.
    EXPECT_EQ(records[0], " Blue Train          1957   12.50");
    EXPECT_EQ(records[1], " Kind of Blue        1959    9.99");
}

// Every record of a file in file order (live and deleted alike), each field's bytes as
// stored, through python3-dbfread (Latin-1 keeps every byte as one character).
const char* kDbfreadRawScript = R"(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], raw=True, load=True)
for f in t.fields: print('field', f.name, f.type, f.length, f.decimal_count)
for r in t.records + t.deleted: print('record', '|'.join(v.decode('latin-1') for v in r.values()))
)";

class DbfExchangeInteropTest : public DbfInteropTest {
protected:
    // Lines of a program's output that begin with the prefix, the prefix removed.
    static std::vector<std::string> LinesOf(const std::string& output, const std::string& prefix) {
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < output.size()) {
            // The last line may lack a newline and still counts.
            size_t end = output.find('\n', at);
            if (end == std::string::npos) end = output.size();
            std::string line = output.substr(at, end - at);
            if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
            at = end + 1;
        }
        return lines;
    }

    // Imports a peer's file as catalog IMP and answers its entries' used fields joined by "|".
    std::vector<std::string> ImportedEntries(const std::string& path) {
        // The import's messages stay in msgs for the caller to check.
        ImportDbf3(path, "IMP", dir.path());
        std::vector<std::string> out;
        int f = OpenCatalog(dir.path(), "IMP");
        EXPECT_GT(f, 0) << path;
        if (f <= 0) return out;
        for (int32_t n = 1; n <= gHeader.EntryCount; ++n) {
            Entry e;
            ReadEntry(e, gHeader, n, f);
            std::string line;
            for (int k = 0; k < kFieldCount; ++k) {
                // Slots of length 0 are unused, so only the fields the import filled are joined.
                if (gHeader.FieldLength[static_cast<size_t>(k)] == 0) continue;
                if (!line.empty()) line += "|";
                line += e.Field[static_cast<size_t>(k)];
            }
            // Every entry must come in live, including one that was deleted in the peer file.
            EXPECT_EQ(e.Status, kActiveEntry);
            out.push_back(line);
        }
        CloseCatalogFile(f);
        return out;
    }

    // The peer's raw records with its YYYYMMDD dates as the import shows them.
    std::vector<std::string> RawRecordsAsImported(const std::string& path) {
        // The raw script prints each byte as one Latin-1 character. Each value is passed through
        // AnsiFromUtf8 so that it compares with the catalog's byte texts.
        RunResult r = RunProgram({kPython, "-c", kDbfreadRawScript, path});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::vector<std::string> types;
        // From a line such as NAME C 10 0, the one character after the first space, C, is the
        // type.
        for (const std::string& f : LinesOf(r.output, "field ")) types.push_back(f.substr(f.find(' ') + 1, 1));
        std::vector<std::string> out;
        for (std::string rec : LinesOf(r.output, "record ")) {
            std::string line;
            size_t k = 0, at = 0;
            for (;;) {
                size_t bar = rec.find('|', at);
                std::string v = AnsiFromUtf8(rec.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
                // Date fields are put into the import's form: 00000000 becomes eight spaces, and
                // YYYYMMDD becomes MM/DD/YY, so 19590704 gives 07/04/59. Dates that are already
                // blank stay blank.
                if (k < types.size() && types[k] == "D" && v.size() == 8 && v != "        ")
                    v = v == "00000000" ? std::string(8, ' ') : v.substr(4, 2) + "/" + v.substr(6, 2) + "/" + v.substr(2, 2);
                // Values are joined with '|', the same way ImportedEntries joins fields.
                line += (k ? "|" : "") + v;
                ++k;
                if (bar == std::string::npos) break;
                at = bar + 1;
            }
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(DbfExchangeInteropTest, AnExportReadsBackInEveryPeer) {
    // The checks stop at the first missing tool, so only that one is reported.
    bool tools = HavePythonModule("dbfread", "python3-dbfread") && HavePythonModule("dbf", "python3-dbf") &&
                 HaveProgram("ogrinfo", "gdal-bin") && HaveProgram("dbfdump", "shapelib");
    if (!tools) return;
    // The field of length 0 is left out of the export. Composer name comes out as COMPOSER_N:
    // upper case, an underscore for the space, cut to 10 characters.
    MakeTestCatalog(dir.path(), "SONGS", {{"Title", 12}, {"Composer name", 14}, {"Empty", 0}, {"Notes", 20}},
                    {{"Caf\xE9 song", "M\xFCller", "", "first"}, {"Second", "Dvo\xF8\xE1k", "", ""}});
    gCatalogName = "SONGS";
    // OpenCatalog also fills gHeader, whose EntryCount the loop below uses.
    gDataFile = OpenCatalog(dir.path(), "SONGS");
    ASSERT_GT(gDataFile, 0);
    const std::string path = dir / "OUT.DBF";
    int16_t handle = -1, count = 0;
    // CreateExportDbf fills handle and count, and both are then passed to each WriteDbf3Record.
    CreateExportDbf(path, handle, count);
    for (int32_t n = 1; n <= gHeader.EntryCount; ++n) {
        Entry e;
        ReadEntry(e, gHeader, n, gDataFile);
        ASSERT_TRUE(WriteDbf3Record(e, handle, count));
    }
    ASSERT_TRUE(CloseDbf3(handle));

    RunResult r = RunProgram({kPython, "-c", kDbfreadScript, path});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(LinesOf(r.output, "field "), (std::vector<std::string>{"TITLE C 12 0", "COMPOSER_N C 14 0", "NOTES C 20 0"}));
    // Both Python readers decode the bytes as Windows-1252 and give texts without trailing spaces,
    // so the empty Notes field ends the line with a bare '|'.
    EXPECT_EQ(LinesOf(r.output, "record "),
              (std::vector<std::string>{" Caf\xC3\xA9 song|M\xC3\xBCller|first", " Second|Dvo\xC3\xB8\xC3\xA1k|"}));

    r = RunProgram({kPython, "-c", kDbfScript, path});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(LinesOf(r.output, "field "), (std::vector<std::string>{"TITLE C 12 0", "COMPOSER_N C 14 0", "NOTES C 20 0"}));
    EXPECT_EQ(LinesOf(r.output, "record "),
              (std::vector<std::string>{" Caf\xC3\xA9 song|M\xC3\xBCller|first", " Second|Dvo\xC3\xB8\xC3\xA1k|"}));

    // GDAL is told the file's encoding, so it prints the names in UTF-8.
    r = RunProgram({"ogrinfo", "-ro", "-al", "-q", "--config", "SHAPE_ENCODING", "CP1252", path});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* line : {"TITLE (String) = Caf\xC3\xA9 song", "COMPOSER_N (String) = M\xC3\xBCller",
                             "NOTES (String) = first", "COMPOSER_N (String) = Dvo\xC3\xB8\xC3\xA1k"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;

    r = RunProgram({"dbfdump", "-h", "-m", path});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // dbfdump prints the texts as stored, so the expected strings are the Windows-1252 bytes
    // themselves.
    for (const char* line : {"Caf\xE9 song", "M\xFCller", "Dvo\xF8\xE1k", "first"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    for (const char* name : {"TITLE", "COMPOSER_N", "NOTES"}) EXPECT_NE(r.output.find(name), std::string::npos) << name;
}

TEST_F(DbfExchangeInteropTest, PeerFilesImportAsTheirRawTexts) {
    if (!HavePythonModule("dbfread", "python3-dbfread") || !HavePythonModule("dbf", "python3-dbf") ||
        !HaveProgram("ogr2ogr", "gdal-bin") || !HaveProgram("dbfcreate", "shapelib"))
        return;
    std::vector<std::string> files;
    // python3-dbf: C, N with decimals, a D left empty, L, and a deleted record.
    files.push_back(dir / "made.dbf");
    RunResult r = RunProgram({kPython, "-c", kDbfWriteScript, files.back()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // GDAL from a CSV whose .csvt gives the column types; one date empty.
    WriteFileBytes(dir / "in.csv", "name,count,price,day\nAnn,12,3.50,1959-07-04\nBob,7,10.25,\n");
    WriteFileBytes(dir / "in.csvt", "\"String(30)\",\"Integer(10)\",\"Real(12.2)\",\"Date\"\n");
    files.push_back(dir / "ogr.dbf");
    r = RunProgram({"ogr2ogr", "-f", "ESRI Shapefile", files.back(), dir / "in.csv"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // shapelib.
    files.push_back(dir / "shp.dbf");
    ASSERT_EQ(RunProgram({"dbfcreate", files.back(), "-s", "TITLE", "20", "-n", "YEAR", "4", "0"}).exitCode, 0);
    ASSERT_EQ(RunProgram({"dbfadd", files.back(), "Blue Train", "1957"}).exitCode, 0);
    for (const std::string& file : files) {
        std::filesystem::remove(dir / "IMP.DAT");
        std::filesystem::remove(dir / "IMP.SET");
        msgs.Clear();
        // The expected values come from dbfread's raw bytes before the import runs, with dates
        // converted to the import's form.
        const std::vector<std::string> want = RawRecordsAsImported(file);
        EXPECT_EQ(ImportedEntries(file), want) << file;
        EXPECT_EQ(msgs.shown.size(), 1u) << file;  // the record count only
    }
}

// A peer's file whose last record is cut short, and the same file whole with a record count
// far above what it holds: the whole records are imported, and one message says where the
// file ends and what was left out.
TEST_F(DbfExchangeInteropTest, AFileEndingInsideARecordImportsItsWholeRecords) {
    if (!HaveProgram("dbfcreate", "shapelib")) return;
    const std::string peer = dir / "peer.dbf";
    // TITLE 20 and YEAR 4 make 25-byte records: 1 + 20 + 4.
    ASSERT_EQ(RunProgram({"dbfcreate", peer, "-s", "TITLE", "20", "-n", "YEAR", "4", "0"}).exitCode, 0);
    for (const auto& [title, year] : {std::pair{"Blue Train", "1957"}, {"Kind of Blue", "1959"}, {"Giant Steps", "1960"}})
        ASSERT_EQ(RunProgram({"dbfadd", peer, title, year}).exitCode, 0);
    const std::string whole = ReadFileBytes(peer);
    ASSERT_EQ(whole.size(), 97u + 3 * 25 + 1);  // header, three records of 25 bytes, end-of-file mark
    // hostile keeps all three records but claims 16,777,216 of them.
    std::string hostile = whole;
    hostile.replace(4, 4, std::string("\x00\x00\x00\x01", 4));  // 16,777,216 records
    // Cutting 11 bytes removes the end mark and the last 10 bytes of record 3, so record 3 is
    // partial. The second case ends exactly after record 2. In hostile, the one-byte end mark sits
    // where record 4 would start, so the file ends inside record 4.
    const struct {
        const char* what;
        std::string bytes;
        const char* where;
        std::vector<std::string> entries;
    } cases[] = {
        {"last record cut", whole.substr(0, whole.size() - 11), "inside record 3 of 3; the records from 3",
         {"Blue Train          |1957", "Kind of Blue        |1959"}},
        {"last record gone", whole.substr(0, 97 + 2 * 25), "before record 3 of 3; the records from 3",
         {"Blue Train          |1957", "Kind of Blue        |1959"}},
        {"count far above", hostile, "inside record 4 of 16777216; the records from 4",
         {"Blue Train          |1957", "Kind of Blue        |1959", "Giant Steps         |1960"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir / "IMP.DAT");
        std::filesystem::remove(dir / "IMP.SET");
        WriteFileBytes(dir / "IN.DBF", c.bytes);
        msgs.Clear();
        // Only whole records come in.
        EXPECT_EQ(ImportedEntries(dir / "IN.DBF"), c.entries);
        // The message about where the file ends comes before the count, and the count is the
        // number of records actually imported.
        EXPECT_EQ(msgs.Texts(), (std::vector<std::string>{"The DBASE file " + (dir / "IN.DBF") + " ends " + c.where +
                                                              " on were not imported.",
                                                          "DBASE contains " + std::to_string(c.entries.size()) + " Records"}));
    }
}

TEST_F(DbfExchangeInteropTest, ACharacterFileImportedAndExportedAgainKeepsItsBytes) {
    if (!HaveProgram("dbfcreate", "shapelib")) return;
    const std::string peer = dir / "peer.dbf";
    // Two string fields only, so every imported text is a field the export writes back.
    ASSERT_EQ(RunProgram({"dbfcreate", peer, "-s", "TITLE", "20", "-s", "ARTIST", "15"}).exitCode, 0);
    ASSERT_EQ(RunProgram({"dbfadd", peer, "Blue Train", "Coltrane"}).exitCode, 0);
    ASSERT_EQ(RunProgram({"dbfadd", peer, "Caf\xE9", "M\xFCller"}).exitCode, 0);
    ImportDbf3(peer, "IMP", dir.path());
    gCatalogName = "IMP";
    // OpenCatalog also fills gHeader for the loop below.
    gDataFile = OpenCatalog(dir.path(), "IMP");
    ASSERT_GT(gDataFile, 0);
    const std::string again = dir / "AGAIN.DBF";
    int16_t handle = -1, count = 0;
    CreateExportDbf(again, handle, count);
    for (int32_t n = 1; n <= gHeader.EntryCount; ++n) {
        Entry e;
        ReadEntry(e, gHeader, n, gDataFile);
        WriteDbf3Record(e, handle, count);
    }
    ASSERT_TRUE(CloseDbf3(handle));
    std::vector<std::string> peerFields, againFields;
    // Both files are read raw through the engine, so records compare byte for byte, deletion flags
    // included, and the two field lists must match as well.
    const std::vector<Text> peerRecords = EngineRecords(peer, &peerFields);
    EXPECT_EQ(EngineRecords(again, &againFields), peerRecords);
    EXPECT_EQ(againFields, peerFields);
    EXPECT_EQ(peerRecords.size(), 2u);
}

}  // namespace
