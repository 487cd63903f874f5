// Fault points for crash and failure tests. The storage layer calls FaultCheck before each
// write, sync, rename and removal it makes on a catalog's files. In the program nothing is
// armed and every check answers 0. A test arms the k-th check from now: there the process
// ends at once (as a crash would) or the operation fails with a chosen errno (a full disk).
// A short write puts the first half of its bytes before it fails (a disk that fills up
// during the write); at a check other than a write it fails as Fail does.
// Apart from the count, a test can make the opens of one file fail, as they do for a file
// the user may not read, and take a feature away from the file system, as some lack it,
// and watch the files a command opens and writes, to act at the moment it reaches one.
#pragma once

#include <cerrno>
#include <cstddef>
#include <functional>
#include <string>

enum class FaultOp { Write, Sync, Rename, Remove };
enum class FaultAction { Kill, Fail, ShortWrite };

// Counts one check; answers 0 to go on, or the errno the operation must fail with.
// With FaultAction::Kill armed at this check the process ends here with status 70.
int FaultCheck(FaultOp op);
// The check of a write of n bytes to the file at path, counted as FaultCheck(FaultOp::Write).
// put is the number of bytes to write: n when it answers 0, else the bytes to write before
// failing with the errno it answers (none, or half of n for a short write).
int FaultCheckWrite(size_t n, size_t& put, const std::string& path);

// Arms the k-th check from now (k >= 1). Only one fault is armed at a time.
void ArmFault(long k, FaultAction action, int err = ENOSPC);
// Makes every open of a file named fileName (in any directory, the name compared without
// regard to case) through OpenDataFile fail with err until disarmed.
void ArmOpenFault(const std::string& fileName, int err = EACCES);
// 0, or the errno the open of the file at path must fail with.
int OpenFaultCheck(const std::string& path);

// What a watch of the files is told of, with the file's path: an open through OpenDataFile
// and a write through a file number, each before it is made.
enum class FileEvent { Open, Write };
// Calls watch at every open and write from now on (an empty function, or DisarmFaults,
// stops it).
void WatchFiles(std::function<void(FileEvent event, const std::string& path)> watch);

// File-system features that some file systems lack.
enum class FsFeature {
    NoReplaceRename,  // renaming with the flag that refuses to replace the target
    HardLink,         // a second name for a file
};
// Makes every use of the feature fail with err (EINVAL, EPERM: what such a file system
// answers) until disarmed. Counted by no check.
void ArmMissingFeature(FsFeature feature, int err = EINVAL);
// 0, or the errno the use of the feature must fail with.
int MissingFeatureCheck(FsFeature feature);

// Disarms (the open fault, the watch of the files and the missing features too) and sets
// the count of checks passed back to 0.
void DisarmFaults();
// The checks made since the last ArmFault or DisarmFaults.
long FaultChecksPassed();

// Starts (clearing what was kept) or stops keeping the kind of every check, so that a test
// can assert the order of a command's writes, syncs, renames and removals.
void RecordFaultOps(bool on);
// The checks kept since RecordFaultOps(true), a letter each: W write, S sync (a file's or a
// directory's), R rename, D removal.
std::string RecordedFaultOps();
