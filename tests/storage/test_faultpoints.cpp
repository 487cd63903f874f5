// The fault points themselves: the watch of the files, and disarming. The crash and
// failure tests of every command lean on both.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/faultpoints.h"
#include "storage/fileio.h"
#include "testkit.h"

namespace {

using FaultPointsTest = ZelTest;

// What the watch was told: the event, the file's name, and the file's size at that moment
// (-1 while it does not exist).
struct Told {
    FileEvent event;
    std::string name;
    long long size;
    bool operator==(const Told&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Told& t) {
    return out << (t.event == FileEvent::Open ? "open " : "write ") << t.name << " at " << t.size;
}

long long SizeOf(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<long long>(size);
}

// Opens, writes and closes a file of each kind of access that writes.
void OpenAndWrite(const std::string& dir) {
    const int data = OpenDataFile(dir + "/A.DAT", kModeBinary, 0);
    ASSERT_GT(data, 0);
    ASSERT_TRUE(FileWrite(data, 0, "hello", 5));
    ASSERT_TRUE(FileWrite(data, 5, "!", 1));
    ASSERT_TRUE(CloseFile(data));
    const int text = OpenDataFile(dir + "/B.TXT", kModeOutput, 0);
    ASSERT_GT(text, 0);
    ASSERT_TRUE(FilePrint(text, "line\r\n"));
    ASSERT_TRUE(CloseFile(text));
}

TEST_F(FaultPointsTest, TheWatchIsToldOfEveryOpenAndWriteBeforeItIsMade) {
    std::vector<Told> told;
    WatchFiles([&](FileEvent e, const std::string& path) { told.push_back({e, FileNamePart(path), SizeOf(path)}); });
    OpenAndWrite(dir.path());
    const std::vector<Told> expected = {
        {FileEvent::Open, "A.DAT", -1}, {FileEvent::Write, "A.DAT", 0},  {FileEvent::Write, "A.DAT", 5},
        {FileEvent::Open, "B.TXT", -1}, {FileEvent::Write, "B.TXT", 0},
    };
    EXPECT_EQ(told, expected);

    // An empty watch stops it.
    told.clear();
    WatchFiles({});
    OpenAndWrite(dir.path());
    EXPECT_TRUE(told.empty());
}

// Whatever was armed, nothing is left after DisarmFaults: the opens, writes, renames and
// removals that follow go through, and nobody is told of them.
TEST_F(FaultPointsTest, DisarmFaultsLeavesNothingArmed) {
    std::vector<Told> told;
    ArmFault(1, FaultAction::Fail, EIO);
    ArmOpenFault("A.DAT", EACCES);
    WatchFiles([&](FileEvent e, const std::string& path) { told.push_back({e, FileNamePart(path), SizeOf(path)}); });
    ArmMissingFeature(FsFeature::NoReplaceRename, EINVAL);
    ArmMissingFeature(FsFeature::HardLink, EPERM);
    DisarmFaults();

    EXPECT_EQ(FaultChecksPassed(), 0);
    OpenAndWrite(dir.path());
    EXPECT_EQ(FaultChecksPassed(), 3);  // the three writes, counted afresh
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(MissingFeatureCheck(FsFeature::NoReplaceRename), 0);
    EXPECT_EQ(MissingFeatureCheck(FsFeature::HardLink), 0);
    EXPECT_EQ(RenameNoReplace(dir / "A.DAT", dir / "C.DAT"), 0);
    EXPECT_TRUE(RemoveFile(dir / "C.DAT"));
    EXPECT_TRUE(msgs.Texts().empty());
    EXPECT_EQ(ReadFileBytes(dir / "B.TXT"), "line\r\n");
}

}  // namespace
