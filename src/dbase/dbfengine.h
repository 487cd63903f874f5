// dBase III engine: reads and writes files of the public dBase III table format through
// small numbered handles, and answers every outcome as a status code (0 = success).
//
// Bytes of a .DBF file (all numbers little-endian):
//   0      version: 3, 0x83 (with memo fields); 0x8B and 0x63 are read as dBase IV files
//   1..3   date of the last change: years since 1900, month, day
//   4..7   record count (32-bit)
//   8..9   header length: 33 + 32 per field (counts the 0x0D terminator)
//   10..11 record length: 1 + the sum of the field lengths
//   12..31 zero when the engine creates a file; kept as they are otherwise
//   32..   one 32-byte descriptor per field: name (10 bytes, NUL-filled), 0, type letter,
//          4 zero bytes, length, decimals, 14 zero bytes
//   then   0x0D, and at creation a 0x1A that the first record overwrites
//   records: deletion flag ('*' deleted, ' ' live), then each field, fixed width, at
//          header length + (n - 1) * record length; no end-of-file byte after the last.
//
// Files are opened with POSIX calls; the sharing clauses of the open mode become whole-file
// advisory locks (flock), the header and whole-file locks of shared mode become
// open-file-description byte-range locks. A conflict is status 70.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/globals.h"

// ---- Records of the handle and field tables ----

struct DbfHeader {
    uint8_t Version = 0;
    uint8_t LastUpdate[3] = {0, 0, 0};
    int32_t RecordCount = 0;
    uint16_t HeaderLength = 0;
    uint16_t RecordLength = 0;
    uint8_t Rest[20] = {};  // reserved, transaction, encryption, multi-user, MDX, reserved
};

struct DbfControlBlock {
    DbfHeader Header;
    bool HeaderInMemory = false;
    int16_t Mode = 0;
    std::string FileName;
    int16_t FileType = 0;
    int16_t FileNo = -1;  // the engine's file number; -1 = free slot
    int16_t FieldCount = 0;
    int32_t CurrentRecord = 0;
    bool Shared = false;
    bool Dirty = false;
    int Fd = -1;  // the open file descriptor behind FileNo
    bool Writable = false;  // Fd was opened for writing
    // Read-ahead of a handle without a sharing clause: bytes from ReadCacheStart on.
    std::string ReadCache;
    int64_t ReadCacheStart = 0;
    // Appends to a handle whose header is held in memory and that has no sharing clause
    // are gathered here from record PendingFirst (at byte PendingStart) and written in one
    // transfer when enough have come, before any other access to the file, and at close.
    std::string Pending;
    int64_t PendingStart = 0;
    int32_t PendingFirst = 0;
};

struct DbfFieldEntry {
    char Type = 0;
    Text Name;  // 10 bytes, NUL-filled
    int16_t Length = 0;
    int16_t Decimals = 0;
    int16_t Offset = 0;  // 1-based position in the record text; 2 for the first field
};

// ---- Program-wide variables of the engine ----

extern bool gEngineReady;
extern int16_t gMaxDbfs;
extern int16_t gMaxFields;
extern int16_t gMaxVbFiles;
extern int16_t gMaxNdxs;
extern int16_t gMaxDbts;
extern int16_t gMaxBufs;
extern Text gDateStyle;
extern bool gDayFirst;
// The system's short date format (day, month and year letters with separators, such as
// "MM/dd/yy"). Empty: DbfEngineInit takes it from the C library's date format of the
// locale. Tests fix it before the engine is initialised.
extern Text gShortDateFormat;
// The date separator of the short date format ("/" when it names none).
extern char gDateSeparator;
// gDbfTable[handle], handles 1 to gMaxDbfs; slot 0 is never handed out.
extern std::vector<DbfControlBlock> gDbfTable;
// gDbfFields[field][handle], fields 1 to gMaxFields.
extern std::vector<std::vector<DbfFieldEntry>> gDbfFields;

// The field table entry of a field of a handle (both within the table's sizes).
inline DbfFieldEntry& DbfField(int field, int handle) { return gDbfFields[field][handle]; }

// Closes every open handle without writing and makes the engine uninitialised, with every
// variable back at its start value (tests, and a fresh start).
void DbfEngineReset();

// ---- Open, create, describe, close ----

// Field definition table of DbfCreate: rows 0 to n, columns 0 to at least 4.
using DbfFieldTable = std::vector<std::vector<Text>>;

// Mode word bits.
enum : int16_t {
    kDbfOpenExisting = 0, kDbfCreateNew = 1, kDbfCreateReplace = 2, kDbfOpenHeaderOnly = 3,
    kDbfHeaderInMemory = 4, kDbfReadOnly = 8,
    kDbfShareDenyNone = 16, kDbfShareDenyWrite = 32, kDbfShareExclusive = 48
};

void DbfOpen(int16_t& handle, int16_t& status, std::string& fileName, int16_t& fileType, int16_t mode);
void DbfCreate(const std::string& fileName, int16_t& handle, const DbfFieldTable& fieldDefs, int16_t mode,
               int16_t& status);
void DbfCheckFieldDef(int16_t handle, int16_t& status, int16_t fieldNumber, Text name, const Text& type,
                      int16_t length, int16_t decimals);
void DbfWriteNewHeader(int16_t handle, int16_t& status);
void DbfClose(int16_t handle, int16_t& status, int16_t option);
void DbfGetInfo(int16_t handle, int16_t& status, int16_t& fileType, bool& hasMemo, int32_t& recordCount,
                int16_t& fieldCount, int16_t& recordLength, Text& lastUpdate);
void DbfGetFieldInfo(int16_t handle, int16_t& status, int16_t& fieldNumber, Text& name, Text& type,
                     int16_t& length, int16_t& decimals);
// Called with status 70 after a step failed on a lock conflict: sets 0 to repeat the step,
// or leaves 70 once the step has been tried kDbfLockAttempts times.
void DbfLockRetryWait(int16_t& status);
inline constexpr int kDbfLockAttempts = 10;
inline constexpr int kDbfLockWaitMs = 50;

// ---- Records ----

// Record lengths above this are not read.
inline constexpr int kDbfMaxReadRecord = 4096;

void DbfReadRecord(int16_t handle, int16_t& status, int32_t& recordNumber, Text& record);
void DbfWriteRecord(int16_t handle, int16_t& status, int32_t& recordNumber, const Text& record);
// values[0]: deletion flag (first character; empty = space); values[f]: field f. A "D"
// value is replaced by its YYYYMMDD form.
void DbfAddRecord(int16_t handle, int16_t& status, int16_t& fieldCount, std::vector<Text>& values,
                  int32_t& recordNumber);
void DbfLockRecords(int16_t handle, int16_t& status, int32_t firstRecord, int32_t count);
void DbfUnlockRecords(int16_t handle, int16_t& status, int32_t firstRecord, int32_t count);

// -1 when text is a plain non-negative number text (its value is above 0 or it begins with
// "0", and without surrounding blanks it is as long as the number text of its value), else
// 0. An empty text is an invalid argument: status becomes 5 and the answer is 0.
int16_t NumberTextCheck(const Text& text, int16_t& status);
// The first two bytes as a signed 16-bit little-endian number (missing bytes count 0).
int16_t BytesToInt(const Text& text);

// ---- Configuration and error texts ----

void DbfEngineInit();
void DbfSetConfig(const Text& keyword, int16_t& status, const Text& value);
// "Error ", the code, CR LF, the code's message.
void DbfErrorText(int16_t code, Text& text);

// ---- Dates shared with the evaluator ----

// Reads a date in the short date format's order (day, month, year); answers false when
// the text names no valid date.
bool ReadShortDate(const Text& text, int& year, int& month, int& day);
// True for a valid calendar date of the years 1 to 9999.
bool IsValidDate(int year, int month, int day);
