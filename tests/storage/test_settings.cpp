// Program settings: the INI file, the current catalog, the shared settings file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "storage/catalog.h"
#include "storage/inifile.h"
#include "storage/mbf.h"
#include "storage/settings.h"
#include "testkit.h"

namespace {

using SettingsTest = ZelTest;

// With no INI file, both getters give their defaults and no current catalog is read. Reading alone
// does not create the file.
TEST_F(SettingsTest, DefaultsWithoutIniFile) {
    EXPECT_EQ(GetSearchMode(), kSearchSequential);
    EXPECT_EQ(GetReportDest(), kDestMainWindow);
    EXPECT_EQ(ReadCurrentDB(), "");
    EXPECT_FALSE(std::filesystem::exists(gIniPath));
}

// Each case writes the whole INI text and reads both values. Section and key names match in any
// case, spaces around '=' and CR LF endings are accepted, and text after ';' in a number is
// ignored. An out-of-range value (SearchMode 9, ReportDest 7 or -1) gives the default. "abc" is
// expected to read as 0.
TEST_F(SettingsTest, ValuesOutOfRangeGiveTheDefaults) {
    struct Case { const char* text; int search; int dest; } cases[] = {
        {"[Search]\nSearchMode=0\n[Reports]\nReportDest=3\n", 0, 3},
        {"[search]\r\nsearchmode = 9\r\n[REPORTS]\r\nREPORTDEST=7\r\n", 1, 0},
        {"[Search]\nSearchMode=abc\n[Reports]\nReportDest=-1\n", 0, 0},
        {"[Reports]\nReportDest=4;comment\n", 1, 4},
    };
    for (const auto& c : cases) {
        WriteFileBytes(gIniPath, c.text);
        EXPECT_EQ(GetSearchMode(), c.search) << c.text;
        EXPECT_EQ(GetReportDest(), c.dest) << c.text;
    }
}

// Saving rewrites only the lines of the keys it sets. The existing "reportdest" line takes the
// key's own spelling, and the missing Search section is appended at the end with the file's CR LF
// endings. Comments, blank lines, non-ASCII bytes and other values stay byte for byte.
TEST_F(SettingsTest, WritesKeepEveryOtherLine) {
    const std::string before =
        "; user notes\r\n[Database]\r\nCurrentDB=/data/MUSIC\r\nOther=C:\\Program Files\\x;y,z\r\n\r\n"
        "[Reports]\r\nreportdest=1\r\nKeep=\xE9t\xE9\r\n";
    WriteFileBytes(gIniPath, before);
    ASSERT_TRUE(SaveReportDest(3));
    ASSERT_TRUE(SaveSearchMode(0));
    const std::string after = ReadFileBytes(gIniPath);
    EXPECT_EQ(after,
              "; user notes\r\n[Database]\r\nCurrentDB=/data/MUSIC\r\nOther=C:\\Program Files\\x;y,z\r\n\r\n"
              "[Reports]\r\nReportDest=3\r\nKeep=\xE9t\xE9\r\n[Search]\r\nSearchMode=0\r\n");
    // The string reader keeps ";y,z" as part of the value, so a semicolon inside a string value is
    // not cut off as a comment.
    EXPECT_EQ(IniReadString(gIniPath, "database", "other", ""), "C:\\Program Files\\x;y,z");
    // A key added to an existing section goes after its last line, before the blank one.
    ASSERT_TRUE(IniWriteString(gIniPath, "Database", "New", "1"));
    EXPECT_NE(ReadFileBytes(gIniPath).find("Other=C:\\Program Files\\x;y,z\r\nNew=1\r\n\r\n[Reports]"),
              std::string::npos);
}

// A file created from nothing gets LF endings and holds just the one section and key.
TEST_F(SettingsTest, NewIniFileGetsSectionAndKey) {
    ASSERT_TRUE(SaveReportDest(3));
    EXPECT_EQ(ReadFileBytes(gIniPath), "[Reports]\nReportDest=3\n");
}

// The deep folder checks that a long catalog path is neither cut nor refused.
TEST_F(SettingsTest, CurrentCatalog) {
    std::filesystem::create_directory(dir / "CATS");
    WriteFileBytes(dir / "CATS/MUSIC.DAT", "x");
    // A folder whose path is well over 97 characters.
    const std::string deep = dir / (std::string(60, 'd') + "/" + std::string(60, 'e'));
    std::filesystem::create_directories(deep);
    WriteFileBytes(deep + "/TUNES.DAT", "x");
    // An existing DAT file gives the name in upper case and moves gCatalogDir to its folder. A
    // missing file or an empty value gives an empty name and leaves gCatalogDir as it was.
    struct Case { std::string value; Text name; std::string catalogDir; } cases[] = {
        {dir / "CATS/MUSIC", "MUSIC", dir / "CATS"},
        {dir / "CATS/music", "MUSIC", dir / "CATS"},  // the name in upper case, the file in any
        {dir / "CATS/GONE", "", dir.path()},
        {deep + "/TUNES", "TUNES", deep},
        {deep + "/GONE", "", dir.path()},
        {"", "", dir.path()},
        {dir / "CATS/../CATS/MUS IC", "", dir.path()},
    };
    for (const auto& c : cases) {
        // gCatalogDir is reset before each case, so a failed read can be seen to leave it at the
        // program directory.
        gCatalogDir = dir.path();
        ASSERT_TRUE(SaveCurrentDB(c.value));
        EXPECT_EQ(ReadCurrentDB(), c.name) << c.value;
        EXPECT_EQ(gCatalogDir, c.catalogDir) << c.value;
    }
    // A bare name is a catalog in the program directory.
    WriteFileBytes(dir / "LOCAL.DAT", "x");
    SaveCurrentDB("LOCAL");
    EXPECT_EQ(ReadCurrentDB(), "LOCAL");
    EXPECT_EQ(gCatalogDir, dir.path());
}

// The file is built as 42 letters, 40 bytes of text, Value at offset 82, SecurityCode at 84, then
// 14 'T' bytes. After a save, only the two bytes at 84 may differ.
TEST_F(SettingsTest, SharedSettingsKeepForeignBytes) {
    std::string file(100, '\0');
    for (int i = 0; i < 42; ++i) file[i] = static_cast<char>('A' + i % 26);
    for (int i = 86; i < 100; ++i) file[i] = 'T';
    std::memcpy(file.data() + 42, "forty bytes of text that stay as read..", 40);
    PutInt16(file.data() + 82, 1234);
    PutInt16(file.data() + 84, 250);
    const std::string path = dir / "BRANWICK.SET";
    WriteFileBytes(path, file);
    LoadSharedSettings();
    EXPECT_EQ(gSharedSettings.SecurityCode, 250);
    EXPECT_EQ(gSharedSettings.Value, 1234);
    gSharedSettings.SecurityCode = 777;
    ASSERT_TRUE(SaveSharedSettings());
    std::string after = ReadFileBytes(path);
    PutInt16(file.data() + 84, 777);
    EXPECT_EQ(after, file);

    // A negative SecurityCode makes the save refuse, and the file on disk stays as it was.
    gSharedSettings.SecurityCode = -1;  // read-only use is never written
    EXPECT_FALSE(SaveSharedSettings());
    EXPECT_EQ(ReadFileBytes(path), file);
}

// Loading without the file resets SecurityCode (99 here) to 0 and creates BRANWICK.SET in the
// directory, readable and writable by the owner only.
TEST_F(SettingsTest, MissingSharedSettingsFileReadsAsZeroAndIsPrivate) {
    gSharedSettings.SecurityCode = 99;
    LoadSharedSettings();
    EXPECT_EQ(gSharedSettings.SecurityCode, 0);
    struct stat st;
    ASSERT_EQ(stat((dir / "BRANWICK.SET").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The trailing slash of ZEL_HOME is dropped and the directory is created. The variable is unset
// afterwards so later tests fall back to their own lookup.
TEST_F(SettingsTest, ProgramDirectoryFromEnvironment) {
    setenv("ZEL_HOME", (dir / "home/").c_str(), 1);
    EXPECT_EQ(FindProgramDir(), dir / "home");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "home"));
    unsetenv("ZEL_HOME");
}

}  // namespace
