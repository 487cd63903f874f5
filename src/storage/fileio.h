// Numbered file access: every file of the program except the dBase III files is opened
// through OpenDataFile under a small positive file number, and read and written by byte
// position through that number. Reads past the end yield zero bytes; writes past the end
// extend the file. An open that fails for a known reason shows the file-error message.
#pragma once

#include <cstdint>
#include <string>

#include "storage/globals.h"

// Opens a file in one of the FileMode modes; answers its file number, 0 when not opened.
// Modes 4 and 5 create a missing file; mode 1 creates or empties it; mode 2 reads only.
// A private file is created readable and writable by its owner only.
int OpenDataFile(const std::string& path, int mode, int recordLength, bool privateFile = false);
// Shows the message for a file error code. Answers 0 = try again, 2 = give up,
// 3 = a code without a message (nothing shown).
int FileErrorMessage(int code);
// True when an ordinary file of that name exists (exact name, or a case-insensitive match).
bool FileExists(const std::string& path);
// The part after the last separator; the whole path when it has none.
std::string FileNamePart(const std::string& path);
// The file name part of a path as a message shows it: converted from the file system's
// UTF-8 to Windows-1252, like every path put into a message text.
Text ShownFileName(const std::string& path);
// The directory part before the last separator; "" when there is none.
std::string DirectoryPart(const std::string& path);
// Joins a directory and a file name with the separator.
std::string JoinPath(const std::string& dir, const std::string& name);
// The path of an existing file: the exact name when it exists, else a file in the same
// directory whose name matches without regard to letter case, else the path as given.
std::string ResolvePath(const std::string& path);
// The file-error code of a failed open's errno (0 when the failure has no code).
int FileErrorCodeOf(int err, int mode);

// Reads n bytes at byte pos; the part past the end of the file reads as zero bytes.
// Answers false (after telling the user) when the file number is not open or reading fails.
bool FileRead(int fileNo, int64_t pos, void* buf, size_t n);
// As FileRead, for small reads in scattered order (a walk in index order): reads just the
// bytes asked for instead of filling the read-ahead cache.
bool FileReadScattered(int fileNo, int64_t pos, void* buf, size_t n);
// As FileRead, for a walk toward the start of the file: when the bytes are not in the
// read cache it fills the cache with the block that ends with them, so the next reads
// further back find their bytes there.
bool FileReadBackward(int fileNo, int64_t pos, void* buf, size_t n);
// Writes n bytes at byte pos. A failure is reported to the user and answers false.
bool FileWrite(int fileNo, int64_t pos, const void* buf, size_t n);
// Bulk writing: between FileBeginBatch and FileEndBatch, writes that follow each other
// are gathered in memory and reach the file in large pieces. FileEndBatch writes what is
// gathered and answers false when any write of the batch failed (told to the user once).
void FileBeginBatch(int fileNo);
bool FileEndBatch(int fileNo);
// Appends text at the end of the file (sequential output).
bool FilePrint(int fileNo, const std::string& text);
// The file's length in bytes, -1 when the number is not open.
int64_t FileLength(int fileNo);
// The path a file number was opened with ("" when not open).
std::string FilePath(int fileNo);
// Writes the file's data to the disk.
bool FileSync(int fileNo);
// Starts writing what was written so far to the disk without waiting for it, so that a
// later FileSync of a long file waits less. Changes nothing the program reads.
void FileStartWriteback(int fileNo);
// Closes a file number; answers false when closing reported an error (told to the user).
bool CloseFile(int fileNo);
// Closes every open file number (tests and shutdown).
void CloseAllFiles();
// Number of file numbers open now.
int OpenFileCount();

// Replaces a file with another one in the same directory in one rename (the old file is
// kept whole until the new one is complete). Answers false and tells the user on failure.
bool ReplaceFile(const std::string& newPath, const std::string& targetPath);
// Removes a file. Answers false and tells the user on failure.
bool RemoveFile(const std::string& path);
// Renames a file without ever replacing an existing one; answers 0 or the errno of the
// failure (EEXIST when the target exists). Where the file system lacks the rename that
// refuses to replace, a second name and the removal of the first do the same (should the
// first name stay, the second goes again: the file is never left under both); where it
// has no second names either, the target is checked absent just before a plain rename.
int RenameNoReplace(const std::string& from, const std::string& to);
