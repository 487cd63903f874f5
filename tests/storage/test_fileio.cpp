// Numbered file access and the file-error message.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cerrno>
#include <filesystem>

#include "storage/faultpoints.h"
#include "storage/fileio.h"
#include "testkit.h"

namespace {

using FileIoTest = ZelTest;

// Each case pairs an errno and an open mode with the message code FileErrorCodeOf must give. The
// mode matters only in the two last cases: ENOENT under kModeInput gives 0 where under kModeBinary
// it gives 76, and EMFILE gives 0 too, so neither of them shows a message.
TEST(FileErrors, ErrnoMapsOntoTheMessageCodes) {
    struct Case { int err; int mode; int code; } cases[] = {
        {ENXIO, kModeBinary, 68}, {ENODEV, kModeBinary, 68}, {ENOMEDIUM, kModeBinary, 71},
        {ENOSPC, kModeBinary, 57}, {EDQUOT, kModeOutput, 57}, {EIO, kModeRandom, 57},
        {ENAMETOOLONG, kModeBinary, 64}, {EINVAL, kModeBinary, 64}, {ENOENT, kModeBinary, 76},
        {ENOTDIR, kModeRandom, 76}, {EISDIR, kModeBinary, 54}, {EACCES, kModeBinary, 54},
        {EACCES, kModeOutput, 54}, {EPERM, kModeAppend, 54}, {EROFS, kModeOutput, 54},
        {ENOENT, kModeInput, 0}, {EMFILE, kModeBinary, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FileErrorCodeOf(c.err, c.mode), c.code) << c.err;
}

// Every code in the table shows exactly one box, titled "File Error" with an exclamation icon, and
// with no answer scripted it returns 2. Only code 68 offers Retry and Cancel, and codes 64 and 52
// share one text.
TEST_F(FileIoTest, MessagesAndAnswers) {
    struct Case { int code; const char* text; MsgButtons buttons; int answer; } cases[] = {
        {68, "That device appears to be unavailable.", MsgButtons::RetryCancel, 2},
        {71, "The disk is not ready.", MsgButtons::OK, 2},
        {57, "The disk is full.", MsgButtons::OK, 2},
        {64, "That file name is illegal.", MsgButtons::OK, 2},
        {52, "That file name is illegal.", MsgButtons::OK, 2},
        {76, "That path doesn't exist.", MsgButtons::OK, 2},
        {54, "Can't open your file for that type of access.", MsgButtons::OK, 2},
        {55, "That file is already open.", MsgButtons::OK, 2},
        {62, "This file has a nonstandard end-of-file marker,or an attempt was made to read beyond the end-of-file marker.",
         MsgButtons::OK, 2},
    };
    // msgs is cleared at the top of each case so the size check counts only the box of that case's
    // call.
    for (const auto& c : cases) {
        msgs.Clear();
        EXPECT_EQ(FileErrorMessage(c.code), c.answer);
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_EQ(msgs.shown[0].text, c.text);
        EXPECT_EQ(msgs.shown[0].title, "File Error");
        EXPECT_EQ(msgs.shown[0].buttons, c.buttons);
        EXPECT_EQ(msgs.shown[0].icon, MsgIcon::Exclamation);
    }
    msgs.Clear();
    // Code 13 is not in the table, so no box is shown and the call returns 3.
    EXPECT_EQ(FileErrorMessage(13), 3);
    EXPECT_TRUE(msgs.shown.empty());
    // With Retry scripted as the answer, the code-68 box returns 0 instead of the 2 it gave above.
    msgs.Answer(MsgAnswer::Retry);
    EXPECT_EQ(FileErrorMessage(68), 0);
}

TEST_F(FileIoTest, UnavailableDeviceOffersRetryUntilCancel) {
    // A pipe with nobody at the other end stands for a device that does not answer.
    std::string fifo = dir / "PIPE";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Two Retry answers and then Cancel make three tries, each showing the box once. Cancel ends
    // the open with number 0.
    msgs.Answer({MsgAnswer::Retry, MsgAnswer::Retry, MsgAnswer::Cancel});
    EXPECT_EQ(OpenDataFile(fifo, kModeBinary, 0), 0);
    EXPECT_EQ(msgs.shown.size(), 3u);
    EXPECT_EQ(msgs.shown[0].text, "That device appears to be unavailable.");
    // No number is left taken by any of the failed tries.
    EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(FileIoTest, OpenFailuresByKind) {
    // A missing parent folder gives the path message, as ENOENT under kModeBinary maps to 76.
    EXPECT_EQ(OpenDataFile(dir / "NODIR/X.DAT", kModeBinary, 0), 0);
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"That path doesn't exist."});
    msgs.Clear();
    // Opening the test folder itself gives the access message, the text of code 54 that EISDIR
    // maps to.
    EXPECT_EQ(OpenDataFile(dir.path(), kModeBinary, 0), 0);
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Can't open your file for that type of access."});
    msgs.Clear();
    EXPECT_EQ(OpenDataFile(dir / "MISSING.TXT", kModeInput, 0), 0);  // silent
    EXPECT_EQ(OpenDataFile(dir / "X", 9, 0), 0);                     // no such mode
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(FileIoTest, BinaryOpenCreatesAndReadsZerosPastTheEnd) {
    int f = OpenDataFile(dir / "NEW.BIN", kModeBinary, 0);
    ASSERT_GT(f, 0);
    char b[2] = {'x', 'y'};
    // A read on a new, empty file succeeds and fills the buffer with zeros, so reading past the
    // end is not a failure.
    ASSERT_TRUE(FileRead(f, 0, b, 2));
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 0);
    // A write at 10 into an empty file leaves ten zero bytes before "AB" and makes the file 12
    // long. The 14-byte read then gets 10 zeros, "AB" and 2 zeros past the end.
    ASSERT_TRUE(FileWrite(f, 10, "AB", 2));
    char c[14];
    ASSERT_TRUE(FileRead(f, 0, c, sizeof c));
    EXPECT_EQ(std::string(c, 14), std::string(10, '\0') + "AB" + std::string(2, '\0'));
    EXPECT_EQ(FileLength(f), 12);
    // A second number for the same file sees what the first wrote, and vice versa.
    int g = OpenDataFile(dir / "NEW.BIN", kModeBinary, 0);
    ASSERT_TRUE(FileWrite(g, 11, "Z", 1));
    ASSERT_TRUE(FileWrite(f, 0, "Q", 1));
    char d[12];
    FileRead(g, 0, d, sizeof d);
    EXPECT_EQ(d[0], 'Q');
    FileRead(f, 0, d, sizeof d);  // f read these bytes before g wrote one of them
    EXPECT_EQ(d[11], 'Z');
    EXPECT_TRUE(CloseFile(f));
    EXPECT_TRUE(CloseFile(g));
    EXPECT_FALSE(CloseFile(g));  // closing twice is refused, not a crash
    EXPECT_FALSE(FileRead(g, 0, d, 1));
}

TEST_F(FileIoTest, ReadsSeeEveryWriteThroughCacheAndBatch) {
    int f = OpenDataFile(dir / "C.BIN", kModeBinary, 0);
    std::string model;
    // The 2000 writes are mirrored into model, a string grown with zero bytes, so that every read
    // can be checked against it.
    for (int i = 0; i < 2000; ++i) {
        // Every other run of 100 writes goes through a write batch.
        if (i % 100 == 0) {
            // A batch begins at i = 100, 300 and so on, and one ends at i = 0, 200 and so on. The
            // end at i = 0 comes with no batch open and must still return true.
            if ((i / 100) % 2) FileBeginBatch(f);
            else ASSERT_TRUE(FileEndBatch(f));
        }
        // For example, i = 20 writes 21 bytes of 'u' at 158380 % 150000 = 8380.
        int64_t pos = (i * 7919) % 150000;
        std::string chunk(1 + i % 50, static_cast<char>('a' + i % 26));
        ASSERT_TRUE(FileWrite(f, pos, chunk.data(), chunk.size()));
        if (model.size() < pos + chunk.size()) model.resize(pos + chunk.size(), '\0');
        model.replace(static_cast<size_t>(pos), chunk.size(), chunk);
        int64_t rpos = (i * 104729) % 150000;
        char buf[64];
        FileRead(f, rpos, buf, sizeof buf);
        // A read that starts at or past the model's end expects 64 zeros, and one that runs over
        // the end expects the model's tail padded with zeros.
        std::string want = rpos < static_cast<int64_t>(model.size()) ? model.substr(static_cast<size_t>(rpos), 64) : "";
        want.resize(64, '\0');
        ASSERT_EQ(std::string(buf, 64), want) << i;
        // A walk toward the file's start, read in blocks that end at the bytes asked for.
        const int64_t bpos = 150000 - (i * 37) % 150000;
        // Only the bytes are compared here; what FileReadBackward returns is not checked.
        FileReadBackward(f, bpos, buf, sizeof buf);
        want = bpos < static_cast<int64_t>(model.size()) ? model.substr(static_cast<size_t>(bpos), 64) : "";
        want.resize(64, '\0');
        ASSERT_EQ(std::string(buf, 64), want) << "backward " << i;
    }
    CloseFile(f);
}

TEST_F(FileIoTest, NamesAndExistence) {
    struct Case { const char* path; const char* part; } cases[] = {
        {"/home/user/CATS/MUSIC.DAT", "MUSIC.DAT"}, {"MUSIC.DAT", "MUSIC.DAT"}, {"/home/user/", ""}};
    for (const auto& c : cases) EXPECT_EQ(FileNamePart(c.path), c.part);
    WriteFileBytes(dir / "Music.dat", "x");
    EXPECT_TRUE(FileExists(dir / "Music.dat"));
    EXPECT_TRUE(FileExists(dir / "MUSIC.DAT"));  // case-insensitive match in the same folder
    EXPECT_FALSE(FileExists(dir / "MUSIC.SET"));
    EXPECT_FALSE(FileExists(dir.path()));        // a directory is no file
    std::filesystem::create_directory(dir / "SUB.DAT");
    EXPECT_FALSE(FileExists(dir / "SUB.DAT"));
    // An empty path is no file either.
    EXPECT_FALSE(FileExists(""));
}

TEST_F(FileIoTest, RenameWithoutReplacingWhateverTheFileSystemLacks) {
    struct Case {
        const char* what;
        int noFlag;  // the rename that refuses to replace fails so (0: it works)
        int noLink;  // a second name fails so (0: it works)
    };
    // Each case names the features RenameNoReplace must do without and the errno each of them
    // fails with. Whatever is missing, the three renames below must answer alike.
    const Case cases[] = {
        {"every feature", 0, 0},
        {"no flag", EINVAL, 0},
        {"no flag, an old kernel", ENOSYS, 0},
        {"no flag, no second names", EINVAL, EPERM},
        {"no flag, no second names by another answer", EOPNOTSUPP, EOPNOTSUPP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case keeps the files of one case out of the next.
        TempDir here;
        WriteFileBytes(here / "A", "first");
        WriteFileBytes(here / "C", "third");
        if (c.noFlag) ArmMissingFeature(FsFeature::NoReplaceRename, c.noFlag);
        if (c.noLink) ArmMissingFeature(FsFeature::HardLink, c.noLink);
        EXPECT_EQ(RenameNoReplace(here / "A", here / "B"), 0);
        // B now exists and so does C, so the rename is refused with EEXIST, and a missing source
        // gives ENOENT.
        EXPECT_EQ(RenameNoReplace(here / "B", here / "C"), EEXIST);
        EXPECT_EQ(RenameNoReplace(here / "NONE", here / "D"), ENOENT);
        // Disarming here means the next case starts with nothing armed.
        DisarmFaults();
        EXPECT_FALSE(std::filesystem::exists(here / "A"));
        EXPECT_EQ(ReadFileBytes(here / "B"), "first");
        EXPECT_EQ(ReadFileBytes(here / "C"), "third");
        EXPECT_FALSE(std::filesystem::exists(here / "D"));
        struct stat st;
        ASSERT_EQ(::stat((here / "B").c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);  // one name only, never two
    }

    // Without the flag, a failure at either check (the rename's, then the removal of the
    // first name once the second is made) comes back, and the file keeps its first name
    // alone.
    for (long k : {1, 2}) {
        SCOPED_TRACE(k);
        TempDir here;
        WriteFileBytes(here / "A", "first");
        ArmMissingFeature(FsFeature::NoReplaceRename, EINVAL);
        // With k = 2 the second name already exists when the failure comes, yet afterwards it must
        // be gone, as the link count of 1 on A shows.
        ArmFault(k, FaultAction::Fail, EIO);
        EXPECT_EQ(RenameNoReplace(here / "A", here / "B"), EIO);
        DisarmFaults();
        EXPECT_EQ(ReadFileBytes(here / "A"), "first");
        EXPECT_FALSE(std::filesystem::exists(here / "B"));
        struct stat st;
        ASSERT_EQ(::stat((here / "A").c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);
    }
}

TEST_F(FileIoTest, FailedWritesAreToldAndAnswerFailure) {
    // Writing through a number opened for reading.
    WriteFileBytes(dir / "IN.TXT", "data");
    int in = OpenDataFile(dir / "IN.TXT", kModeInput, 0);
    ASSERT_GT(in, 0);
    // A write through a number opened for input fails, shows the access message, and leaves the
    // file's bytes as they were.
    EXPECT_FALSE(FileWrite(in, 0, "x", 1));
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Can't open your file for that type of access."});
    EXPECT_EQ(ReadFileBytes(dir / "IN.TXT"), "data");

    // A write cut short by the file size limit: the rest fails and is told.
    msgs.Clear();
    int f = OpenDataFile(dir / "BIG.BIN", kModeBinary, 0);
    ASSERT_GT(f, 0);
    // The soft size limit drops to 1000 bytes with the hard limit kept. SIGXFSZ is ignored so that
    // going past the limit makes the write fail instead of ending the process.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = {1000, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    std::string block(3000, 'b');
    const bool written = FileWrite(f, 0, block.data(), block.size());
    // The limit and the handler are restored right after the write and before any check, so a
    // failed check cannot leave the process limited.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    // The message names the file by its name part alone.
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Could not write the file BIG.BIN."});
    CloseFile(f);
}

TEST_F(FileIoTest, PrivateFilesAreOwnerOnly) {
    // The extra true asks OpenDataFile for a private file.
    int f = OpenDataFile(dir / "SECRET.SET", kModeBinary, 0, true);
    ASSERT_GT(f, 0);
    CloseFile(f);
    struct stat st;
    ASSERT_EQ(stat((dir / "SECRET.SET").c_str(), &st), 0);
    // Of the permission bits, only the owner's read and write remain.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
