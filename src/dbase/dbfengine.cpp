// dBase III engine: handles, open, create, describe and close, and the records of an open
// file. The byte layout is described in dbfengine.h.
#include "dbase/dbfengine.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "dbase/exprcompile.h"
#include "storage/fileio.h"
#include "storage/support.h"
#include "storage/text1252.h"

namespace {

// The fixed header fills bytes 0 to 31, so the first field descriptor starts at offset 32.
constexpr int kHeaderSize = 32;
// Each descriptor holds the name in bytes 0 to 9, the type letter at byte 11, the length at byte
// 16 and the decimals at byte 17.
constexpr int kDescriptorSize = 32;
// Field offsets are 16-bit numbers; a record may not reach beyond the largest of them.
constexpr int kMaxRecordLength = 32767;

// Counts the waits of the current retry loop; WithLockRetry resets it and DbfLockRetryWait raises
// it, so the two share this state.
int gLockWaits = 0;

// ---- Status codes of the system's file failures ----

int16_t StatusOfErrno(int err) {
    // Maps the errno values the engine meets to its own status numbers; several errno values share
    // one status, e.g. ENOSPC, EDQUOT and EFBIG all give 61.
    switch (err) {
    case EAGAIN: return 70;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EISDIR: return 75;
    case EEXIST: return 58;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 61;
    case EMFILE:
    case ENFILE: return 67;
    case EBADF: return 54;
    case ENOENT: return 53;
    case ENOTDIR: return 76;
    default: break;
    }
    // Any other errno goes through FileErrorCodeOf with 5 as its second argument; a result of 0
    // falls back to 57.
    int code = FileErrorCodeOf(err, 5);
    return static_cast<int16_t>(code != 0 ? code : 57);
}

// A missing file whose directory is missing too is a missing path.
int16_t StatusOfOpenFailure(int err, const std::string& path) {
    // Only ENOENT is refined: when the directory part cannot be stat'ed the status is 76, the one
    // ENOTDIR gets; a bare name with no directory part stays 53.
    if (err == ENOENT) {
        std::string dir = DirectoryPart(path);
        struct stat st;
        if (!dir.empty() && ::stat(dir.c_str(), &st) != 0) return 76;
        return 53;
    }
    return StatusOfErrno(err);
}

// Reads exactly n bytes at pos; a file that ends before them is status 62.
int16_t ReadAt(int fd, int64_t pos, void* buf, size_t n) {
    // Loops because pread may return fewer bytes than asked; each pass continues at pos plus the
    // bytes already read, and EINTR restarts the pass.
    size_t done = 0;
    char* out = static_cast<char*>(buf);
    while (done < n) {
        ssize_t got = ::pread(fd, out + done, n - done, static_cast<off_t>(pos + static_cast<int64_t>(done)));
        if (got < 0) {
            if (errno == EINTR) continue;
            return StatusOfErrno(errno);
        }
        // A zero return means the file ended before n bytes, so a cut-off header or record gives
        // 62 rather than a partial buffer.
        if (got == 0) return 62;
        done += static_cast<size_t>(got);
    }
    return 0;
}

int16_t WriteAt(int fd, int64_t pos, const void* buf, size_t n) {
    size_t done = 0;
    const char* in = static_cast<const char*>(buf);
    while (done < n) {
        ssize_t put = ::pwrite(fd, in + done, n - done, static_cast<off_t>(pos + static_cast<int64_t>(done)));
        if (put < 0) {
            if (errno == EINTR) continue;
            return StatusOfErrno(errno);
        }
        // A write that makes no progress is reported as 61, the status a full disk also gets, so
        // the loop cannot spin forever.
        if (put == 0) return 61;
        done += static_cast<size_t>(put);
    }
    return 0;
}

// ---- Read-ahead and gathered appends ----

constexpr size_t kReadAhead = 64 * 1024;
// Gathered appends are written once they reach this many bytes, and earlier when another operation
// needs the file to be current.
constexpr size_t kAppendBatch = 64 * 1024;

// Writes the gathered appends. When the file takes only part of them, the record count
// goes back to the records that reached the file whole.
int16_t FlushAppends(DbfControlBlock& cb) {
    // With nothing pending this returns at once; reads, writes and close all call it before
    // touching the file.
    if (cb.Pending.empty()) return 0;
    size_t done = 0;
    int16_t st = 0;
    while (done < cb.Pending.size()) {
        ssize_t put = ::pwrite(cb.Fd, cb.Pending.data() + done, cb.Pending.size() - done,
                               static_cast<off_t>(cb.PendingStart + static_cast<int64_t>(done)));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            st = put < 0 ? StatusOfErrno(errno) : 61;
            break;
        }
        done += static_cast<size_t>(put);
    }
    // On failure the count is cut back to the whole records written. Example: PendingFirst 11,
    // record length 100, 250 bytes written: whole is 2, so RecordCount becomes 12 and the half
    // record is no longer counted.
    if (st != 0) {
        size_t whole = cb.Header.RecordLength > 0 ? done / cb.Header.RecordLength : 0;
        cb.Header.RecordCount = static_cast<int32_t>(cb.PendingFirst - 1 + static_cast<int64_t>(whole));
    }
    // The buffer is dropped even on failure; records that did not reach the file are gone and only
    // the corrected count remains.
    cb.Pending.clear();
    return st;
}

// Reads n bytes at pos, through the read-ahead when the handle has no sharing clause.
int16_t ReadRecordBytes(DbfControlBlock& cb, int64_t pos, char* out, size_t n) {
    // Shared handles and reads larger than the window go straight to the file, so each such read
    // sees its current contents.
    if (cb.Shared || n > kReadAhead) return ReadAt(cb.Fd, pos, out, n);
    int64_t end = cb.ReadCacheStart + static_cast<int64_t>(cb.ReadCache.size());
    // A miss refills the whole window starting at pos itself, so following records come from
    // memory. Example: a 64 KiB window with 100-byte records serves 655 whole records per refill.
    if (pos < cb.ReadCacheStart || pos + static_cast<int64_t>(n) > end) {
        cb.ReadCache.resize(kReadAhead);
        size_t got = 0;
        while (got < kReadAhead) {
            ssize_t r = ::pread(cb.Fd, cb.ReadCache.data() + got, kReadAhead - got,
                                static_cast<off_t>(pos + static_cast<int64_t>(got)));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                int err = errno;
                cb.ReadCache.clear();
                return StatusOfErrno(err);
            }
            // End of file stops the fill early; the window then holds only what the file has.
            if (r == 0) break;
            got += static_cast<size_t>(r);
        }
        cb.ReadCache.resize(got);
        cb.ReadCacheStart = pos;
        // The shorter window is kept even though it cannot satisfy this request; the caller gets
        // 62.
        if (got < n) return 62;
    }
    std::memcpy(out, cb.ReadCache.data() + (pos - cb.ReadCacheStart), n);
    return 0;
}

// ---- Locks ----

// Runs a step, and repeats it after a lock conflict for as long as DbfLockRetryWait says.
template <class Step>
int16_t WithLockRetry(Step step) {
    // Each retry loop starts its own count, so conflicts from an earlier loop do not shorten this
    // one.
    gLockWaits = 0;
    for (;;) {
        int16_t st = step();
        // Only 70, the lock-conflict status, is retried; success and every other failure return at
        // once.
        if (st != 70) return st;
        // DbfLockRetryWait either sleeps and clears the status to 0, meaning try again, or leaves
        // 70 when the attempts are used up.
        DbfLockRetryWait(st);
        if (st != 0) return st;
    }
}

int16_t RangeLock(const DbfControlBlock& cb, int64_t start, int64_t length, bool lock) {
    struct flock fl {};
    // A writable handle takes a write lock and a read-only one a read lock, because fcntl refuses
    // a write lock on a descriptor not opened for writing.
    fl.l_type = static_cast<short>(!lock ? F_UNLCK : (cb.Writable ? F_WRLCK : F_RDLCK));
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);  // 0 = to the end of the file and beyond
    return WithLockRetry([&]() -> int16_t {
        // F_OFD_SETLK never blocks; a conflict comes back as EAGAIN or EACCES and becomes 70 so
        // the retry loop can wait. These locks belong to the open file description, not the
        // process.
        if (::fcntl(cb.Fd, F_OFD_SETLK, &fl) == 0) return 0;
        int err = errno;
        return (err == EAGAIN || err == EACCES) ? 70 : StatusOfErrno(err);
    });
}

// Length 0 locks from offset 0 to the end of the file and beyond, so records appended later are
// covered too.
int16_t LockWholeFile(const DbfControlBlock& cb, bool lock) { return RangeLock(cb, 0, 0, lock); }

int16_t LockHeaderRegion(const DbfControlBlock& cb, bool lock) {
    // Covers the header and descriptors; a header length of 0, as on a fresh create, locks byte 0
    // alone, because length 0 would mean the whole file.
    return RangeLock(cb, 0, cb.Header.HeaderLength > 0 ? cb.Header.HeaderLength : 1, lock);
}

// ---- Header bytes ----

void EncodeHeader(const DbfHeader& h, unsigned char* b) {
    // Multi-byte numbers are little-endian: record count in bytes 4 to 7, header length in 8 and
    // 9, record length in 10 and 11. Example: header length 97 is written as 0x61 0x00.
    b[0] = h.Version;
    std::memcpy(b + 1, h.LastUpdate, 3);
    uint32_t count = static_cast<uint32_t>(h.RecordCount);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<unsigned char>(count >> (8 * i));
    b[8] = static_cast<unsigned char>(h.HeaderLength & 0xFF);
    b[9] = static_cast<unsigned char>(h.HeaderLength >> 8);
    b[10] = static_cast<unsigned char>(h.RecordLength & 0xFF);
    b[11] = static_cast<unsigned char>(h.RecordLength >> 8);
    // Bytes 12 to 31 are carried over unchanged from whatever was read or zeroed.
    std::memcpy(b + 12, h.Rest, 20);
}

DbfHeader DecodeHeader(const unsigned char* b) {
    DbfHeader h;
    h.Version = b[0];
    std::memcpy(h.LastUpdate, b + 1, 3);
    uint32_t count = 0;
    for (int i = 0; i < 4; ++i) count |= static_cast<uint32_t>(b[4 + i]) << (8 * i);
    // The 32-bit count is reinterpreted as signed, so a byte pattern with the top bit set reads
    // back negative.
    h.RecordCount = static_cast<int32_t>(count);
    h.HeaderLength = static_cast<uint16_t>(b[8] | (b[9] << 8));
    h.RecordLength = static_cast<uint16_t>(b[10] | (b[11] << 8));
    std::memcpy(h.Rest, b + 12, 20);
    return h;
}

// Replaces the whole in-memory header, record length included, with the file's bytes.
int16_t ReadHeader(DbfControlBlock& cb) {
    unsigned char b[kHeaderSize];
    int16_t st = ReadAt(cb.Fd, 0, b, sizeof b);
    if (st != 0) return st;
    cb.Header = DecodeHeader(b);
    return 0;
}

// Rewrites only the 32 fixed bytes; the descriptors on disk are untouched.
int16_t WriteHeader(const DbfControlBlock& cb) {
    unsigned char b[kHeaderSize];
    EncodeHeader(cb.Header, b);
    return WriteAt(cb.Fd, 0, b, sizeof b);
}

// The record length that the field table gives (0 without fields).
int FieldRecordLength(int handle) {
    // Offsets are 1-based and byte 1 is the deletion flag, so the last field's end is the record
    // length. Example: C 10 at offset 2 and N 5 at offset 12 give 12 + 5 - 1 = 16.
    const DbfControlBlock& cb = gDbfTable[handle];
    if (cb.FieldCount <= 0) return 0;
    const DbfFieldEntry& last = DbfField(cb.FieldCount, handle);
    return last.Offset + last.Length - 1;
}

// Reads the header of a handle whose header is not held in memory. The record length
// stays the one its fields give, so records are always cut as the descriptors say.
int16_t ReloadHeader(int handle) {
    DbfControlBlock& cb = gDbfTable[handle];
    int16_t st = ReadHeader(cb);
    // Without this the record length would come from the file's bytes 10 and 11; a handle with no
    // fields keeps the file's value.
    if (st == 0 && cb.FieldCount > 0) cb.Header.RecordLength = static_cast<uint16_t>(FieldRecordLength(handle));
    return st;
}

// Today's date in the header's form: years since 1900, month, day.
void StampToday(DbfHeader& h) {
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    // The year is clamped to 0 to 255 because it is one unsigned byte of years since 1900; the
    // month is stored 1-based.
    h.LastUpdate[0] = static_cast<uint8_t>(tm.tm_year < 0 ? 0 : (tm.tm_year > 255 ? 255 : tm.tm_year));
    h.LastUpdate[1] = static_cast<uint8_t>(tm.tm_mon + 1);
    h.LastUpdate[2] = static_cast<uint8_t>(tm.tm_mday);
}

// ---- Handles ----

bool HandleInRange(int handle) { return handle >= 1 && handle <= gMaxDbfs; }

// The tests every routine on an existing handle starts with: 104 or 105, else 0.
int16_t CheckHandle(int handle) {
    // Slot 0 is never a handle; valid handles run from 1 to gMaxDbfs.
    if (!HandleInRange(handle)) return 104;
    // FileNo -1 marks a free slot.
    if (gDbfTable[handle].FileNo == -1) return 105;
    return 0;
}

void ResetSlot(int handle) {
    gDbfTable[handle] = DbfControlBlock{};
}

// The lowest file number that no open handle uses.
int NextFileNumber() {
    // Tries 1, 2, 3 and so on, scanning every slot for each; it always stops because only as many
    // numbers can be in use as there are slots.
    for (int n = 1;; ++n) {
        bool used = false;
        for (size_t h = 1; h < gDbfTable.size(); ++h) used = used || gDbfTable[h].FileNo == n;
        if (!used) return n;
    }
}

bool ValidMode(int mode) {
    // Bits 1 and 2 hold the action, bits 4 and 8 flags and bits 16 and 32 the sharing; anything
    // outside 0 to 63 is refused.
    if (mode < 0 || mode > 63) return false;
    int share = mode & 48;
    // Sharing value 16 or 32 cannot be combined with bit 4; sharing 48 or no sharing can.
    return !((share == 16 || share == 32) && (mode & 4));
}

// Only the last path component is searched, so a dot in a directory name does not count as an
// extension.
bool HasExtension(const std::string& name) { return FileNamePart(name).find('.') != std::string::npos; }

// Opens the file with the access and sharing of the mode word.
int16_t OpenForMode(DbfControlBlock& cb, const std::string& path, int mode, bool create, bool exclusiveCreate) {
    // Cleared first so a failed open never keeps the flag from an earlier use of the slot.
    cb.HeaderInMemory = false;
    bool readOnly = (mode & kDbfReadOnly) != 0;
    int share = mode & 48;
    int flags = O_CLOEXEC | (readOnly ? O_RDONLY : O_RDWR);
    if (create) flags |= O_CREAT | (exclusiveCreate ? O_EXCL : 0);
    int fd = ::open(path.c_str(), flags, 0666);
    bool writable = !readOnly;
    // A plain open of an existing file without sharing falls back to read-only when write access
    // is denied; the handle then records that it is not writable.
    if (fd < 0 && !readOnly && !create && share == 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        writable = false;
    }
    if (fd < 0) return StatusOfOpenFailure(errno, path);
    // The descriptor is stored before the remaining checks so the caller's failure path closes it.
    cb.Fd = fd;
    cb.Writable = writable;
    struct stat st;
    if (::fstat(fd, &st) != 0) return StatusOfErrno(errno);
    // Directories and devices are refused with 75, the status permission errors also get.
    if (!S_ISREG(st.st_mode)) return 75;
    if (share != 0) {
        // The exclusive sharing value takes an exclusive flock and any other sharing a shared one;
        // LOCK_NB turns a held lock into EWOULDBLOCK, which becomes 70 for the retry loop.
        int op = (share == kDbfShareExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
        int16_t rc = WithLockRetry([&]() -> int16_t {
            if (::flock(fd, op) == 0) return 0;
            return errno == EWOULDBLOCK ? 70 : StatusOfErrno(errno);
        });
        if (rc != 0) return rc;
    }
    // With this flag the header stays in memory: reads and writes skip re-reading it, and it
    // reaches the file when DbfClose writes it.
    if (mode & kDbfHeaderInMemory) cb.HeaderInMemory = true;
    return 0;
}

struct TypeRule {
    char type;
    int minLength, maxLength;  // accepted when a file is opened
};
// Length ranges accepted when an existing file is opened; they are wider than DbfCheckFieldDef
// allows for a type 3 file, e.g. N up to 20 here against 19 there.
constexpr TypeRule kTypes[] = {{'C', 1, 254}, {'N', 1, 20}, {'F', 1, 20}, {'L', 1, 1}, {'D', 8, 8}, {'M', 10, 10}};

// Returns null for any type letter not in kTypes.
const TypeRule* FindType(char t) {
    for (const TypeRule& r : kTypes)
        if (r.type == t) return &r;
    return nullptr;
}

// Reads and tests the descriptors of an opened file and enters its fields (action 0).
int16_t ReadDescriptors(int handle) {
    DbfControlBlock& cb = gDbfTable[handle];
    // The field count follows from the header length. Example: header length 97 gives (97 - 32) /
    // 32 = 2 fields, the leftover byte being the terminator.
    int n = (static_cast<int>(cb.Header.HeaderLength) - kHeaderSize) / kDescriptorSize;
    if (n > gMaxFields) return 116;
    std::vector<unsigned char> desc(static_cast<size_t>(n > 0 ? n : 0) * kDescriptorSize);
    if (n > 0) {
        int16_t st = ReadAt(cb.Fd, kHeaderSize, desc.data(), desc.size());
        if (st != 0) return st;
    }
    // Offsets are 1-based and start at 2, since byte 1 of every record is the deletion flag.
    int offset = 2;
    for (int f = 1; f <= n; ++f) {
        const unsigned char* d = desc.data() + static_cast<size_t>(f - 1) * kDescriptorSize;
        char type = static_cast<char>(d[11]);
        const TypeRule* rule = FindType(type);
        if (!rule) return 115;
        int length = d[16];
        if (length < rule->minLength || length > rule->maxLength) return 110;
        // A 20-byte N field or any F field marks the file as type 4.
        if ((type == 'N' && length == 20) || type == 'F') cb.FileType = 4;
        // Keeps every field end within the 16-bit range the field table stores.
        if (offset + length - 1 > kMaxRecordLength) return 110;
        DbfFieldEntry& e = DbfField(f, handle);
        e.Type = type;
        // The raw 10 name bytes are kept with their NUL padding, the same form DbfCheckFieldDef
        // stores, so names compare equal across both.
        e.Name.assign(reinterpret_cast<const char*>(d), 10);
        e.Length = static_cast<int16_t>(length);
        e.Decimals = d[17];
        e.Offset = static_cast<int16_t>(offset);
        offset += length;
    }
    // A header too short to hold even one descriptor is refused as 115.
    if (n <= 0) return 115;
    cb.FieldCount = static_cast<int16_t>(n);
    // The record length is rebuilt from the descriptors and overrides the header's own value.
    cb.Header.RecordLength = static_cast<uint16_t>(offset - 1);
    unsigned char term[2];
    int hl = cb.Header.HeaderLength;
    // The two bytes before the header length hold the terminator; a 0x0D as the last byte, or a
    // 0x0D or 0x1A one byte earlier, is accepted.
    int16_t st = ReadAt(cb.Fd, hl - 2, term, 2);
    if (st != 0) return st;
    if (term[1] != 0x0D && term[0] != 0x0D && term[0] != 0x1A) return 115;
    return 0;
}

Text Upper(const Text& s) { return UpperCase1252(s); }

// Whole number of a text for a 16-bit argument: false when out of range.
bool Int16Of(const Text& text, int16_t& out) {
    // Rounds to the nearest whole number; a NaN fails the range test because every comparison with
    // it is false.
    double v = std::nearbyint(TextValue(text));
    if (!(v >= -32768 && v <= 32767)) return false;
    out = static_cast<int16_t>(v);
    return true;
}

}  // namespace

// Called after a lock conflict; any other status is left as it is.
void DbfLockRetryWait(int16_t& status) {
    if (status != 70) return;
    // After kDbfLockAttempts conflicts the 70 stays and the loop gives up, so a loop makes that
    // many attempts with one sleep of kDbfLockWaitMs between each pair.
    if (++gLockWaits >= kDbfLockAttempts) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(kDbfLockWaitMs));
    status = 0;
}

// ---- Open, create, describe, close ----

void DbfOpen(int16_t& handle, int16_t& status, std::string& fileName, int16_t& fileType, int16_t mode) {
    // Each public entry point initialises the engine on first use.
    if (!gEngineReady) DbfEngineInit();
    // The file number is chosen before the slot, so running out of file numbers gives 100 even
    // when a slot is free.
    int fileNo = NextFileNumber();
    if (fileNo > gMaxVbFiles) {
        status = 100;
        return;
    }
    // The name keeps its letter case (file names are case-sensitive here); a file name
    // without an extension gets ".DBF".
    if (!HasExtension(fileName)) fileName = Trim(fileName) + ".DBF";
    int h = 0;
    // The lowest free slot becomes the handle.
    for (int i = 1; i <= gMaxDbfs && h == 0; ++i)
        if (gDbfTable[i].FileNo == -1) h = i;
    if (h == 0) {
        // On a full table the handle is set one past the last slot, so it never names a real slot.
        handle = static_cast<int16_t>(gMaxDbfs + 1);
        status = 101;
        return;
    }
    handle = static_cast<int16_t>(h);
    DbfControlBlock& cb = gDbfTable[h];
    cb.FileNo = static_cast<int16_t>(fileNo);

    // Each failure after the slot is taken closes any opened descriptor and frees the slot,
    // leaving the table as it was.
    auto fail = [&](int16_t code) {
        if (cb.Fd >= 0) ::close(cb.Fd);
        ResetSlot(h);
        status = code;
    };
    if (!ValidMode(mode)) return fail(117);
    std::string path = ResolvePath(fileName);
    // The low two bits select the action: open existing, create new, create or replace, or header
    // only.
    int action = mode & 3;
    int16_t st = 0;
    switch (action) {
    case kDbfOpenExisting:
        if (!FileExists(path)) return fail(53);
        if ((st = OpenForMode(cb, path, mode, false, false)) != 0) return fail(st);
        if ((st = ReadHeader(cb)) != 0) return fail(st);
        {
            uint8_t v = cb.Header.Version;
            // Only these version bytes are accepted; 0x83 and 0x8B are the ones DbfGetInfo reports
            // as having memo fields, and 0x8B and 0x63 force type 4 below.
            if (v != 0x03 && v != 0x83 && v != 0x8B && v != 0x63) return fail(115);
        }
        if ((st = ReadDescriptors(h)) != 0) return fail(st);
        break;
    case kDbfCreateNew:
    case kDbfCreateReplace: {
        // Create new refuses an existing file here, and O_EXCL in OpenForMode also catches one
        // made in between.
        if (action == kDbfCreateNew && FileExists(path)) return fail(58);
        // Any file type other than 3 or 4 becomes 3, and the caller sees the change.
        if (fileType != 3 && fileType != 4) fileType = 3;
        if (mode & kDbfReadOnly) {
            // Create it empty first, then open it read-only as asked.
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (action == 1 ? O_EXCL : 0), 0666);
            if (fd < 0) return fail(StatusOfOpenFailure(errno, path));
            ::close(fd);
            if ((st = OpenForMode(cb, path, mode, false, false)) != 0) return fail(st);
        } else {
            // The sharing lock is taken before the old contents are cut away.
            if ((st = OpenForMode(cb, path, mode, true, action == kDbfCreateNew)) != 0) return fail(st);
            // Truncating after OpenForMode means the old contents are cut only once the sharing
            // lock is held.
            if (::ftruncate(cb.Fd, 0) != 0) return fail(StatusOfErrno(errno));
        }
        // A created file starts with a zeroed header of version 3 and no fields; descriptors and
        // the real header come later from DbfWriteNewHeader.
        cb.Header = DbfHeader{};
        cb.Header.Version = 3;
        cb.FieldCount = 0;
        cb.FileType = fileType;
        break;
    }
    case kDbfOpenHeaderOnly:
        if ((st = OpenForMode(cb, path, mode, false, false)) != 0) return fail(st);
        // Header-only opens read no descriptors, so the field count stays 0.
        if ((st = ReadHeader(cb)) != 0) return fail(st);
        break;
    }
    if (cb.FileType == 0) cb.FileType = 3;
    // These versions force type 4 whatever the caller passed.
    if (cb.Header.Version == 0x8B || cb.Header.Version == 0x63) cb.FileType = 4;
    fileType = cb.FileType;
    cb.Mode = mode;
    // The caller's name is replaced by the resolved path.
    fileName = path;
    cb.FileName = path;
    // Since mode is at most 63, any value above 15 has a sharing bit set; the statuses of the two
    // DbfSetConfig calls are not checked.
    if (mode > 15) {
        cb.Shared = true;
        int16_t ignored = 0;
        DbfSetConfig("DELAY", ignored, "5");
        DbfSetConfig("RETRY", ignored, "10");
    } else {
        cb.Shared = false;
    }
    status = 0;
}

void DbfCreate(const std::string& fileName, int16_t& handle, const DbfFieldTable& fieldDefs, int16_t mode,
               int16_t& status) {
    // More than 129 rows in the field table asks for a type 4 file; DbfOpen may still change it.
    int16_t fileType = fieldDefs.size() > 129 ? 4 : 3;
    std::string name = fileName;
    DbfOpen(handle, status, name, fileType, mode);
    if (status != 0) return;
    int16_t n = 0;
    // Row 0, column 0 holds the field count; rows 1 to n each need at least five columns: decimals
    // in 1, length in 2, type in 3 and name in 4.
    if (fieldDefs.empty() || fieldDefs[0].empty()) {
        // On this and the later failures the file stays open and the handle stays in use.
        status = 9;
        return;
    }
    if (!Int16Of(fieldDefs[0][0], n)) {
        status = 6;
        return;
    }
    // Fields are checked with numbers 1 to n, so DbfCheckFieldDef grows the field count as it
    // goes; a count of 0 or less skips the loop and DbfWriteNewHeader then gives 107.
    for (int i = 1; i <= n; ++i) {
        if (static_cast<size_t>(i) >= fieldDefs.size() || fieldDefs[i].size() < 5) {
            status = 9;
            return;
        }
        const std::vector<Text>& row = fieldDefs[i];
        int16_t length = 0, decimals = 0;
        if (!Int16Of(row[2], length) || !Int16Of(row[1], decimals)) {
            status = 6;
            return;
        }
        Text type = Upper(row[3].substr(0, 1));
        DbfCheckFieldDef(handle, status, static_cast<int16_t>(i), Trim(Upper(row[4])), type, length, decimals);
        if (status != 0) return;
    }
    gDbfTable[handle].FieldCount = n;
    DbfWriteNewHeader(handle, status);
}

void DbfCheckFieldDef(int16_t handle, int16_t& status, int16_t fieldNumber, Text name, const Text& type,
                      int16_t length, int16_t decimals) {
    if (!gEngineReady) DbfEngineInit();
    if ((status = CheckHandle(handle)) != 0) return;
    DbfControlBlock& cb = gDbfTable[handle];
    // Type 4 files allow F fields and 20-digit N fields and limit their decimals to length minus
    // 2; type 3 files limit N decimals to 15.
    bool type4 = cb.FileType == 4;
    char t = type.empty() ? '\0' : type[0];
    if (length < 1) {
        status = 110;
        return;
    }
    // Example: a type 4 N field of length 5 allows at most 3 decimals.
    if (type4 ? ((t == 'N' || t == 'F') && decimals > length - 2) : (t == 'N' && decimals > 15)) {
        status = 111;
        return;
    }
    name = Trim(Upper(name));
    // Names longer than 10 characters, names that read as a positive number and names starting
    // with an underscore are refused.
    if (name.size() > 10 || TextValue(name) > 0 || (!name.empty() && name[0] == '_')) {
        status = 106;
        return;
    }
    // A field number may name an existing field, the next new one, or be 0 to add or replace by
    // name; anything beyond FieldCount + 1 gives 108 and a negative one 116.
    if (fieldNumber > cb.FieldCount + 1 || fieldNumber < 0) {
        status = fieldNumber < 0 ? 116 : 108;
        return;
    }
    for (char c : name) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_')) {
            status = 106;
            return;
        }
    }
    // A maxLength left at 0 marks a type this file does not allow, which gives 103 below.
    int minLength = 1, maxLength = 0;
    switch (t) {
    case 'C': maxLength = 254; break;
    case 'N': maxLength = type4 ? 20 : 19; break;
    case 'F': maxLength = type4 ? 20 : 0; break;
    case 'L': maxLength = 1; break;
    case 'D': minLength = maxLength = 8; break;
    case 'M': minLength = maxLength = 10; break;
    default: break;
    }
    if (maxLength == 0) {
        status = 103;
        return;
    }
    if (length < minLength || length > maxLength) {
        status = 110;
        return;
    }
    // Negative decimals would be stored as a byte of 255 or so.
    if (decimals >= length || decimals < 0) {
        status = 111;
        return;
    }
    // Padded with NULs to 10 bytes so it matches names read from descriptors.
    name.resize(10, '\0');
    int limit = std::min<int>(cb.FieldCount, gMaxFields);
    // Number 0 replaces the field of the same name if there is one, else appends after the last
    // field.
    if (fieldNumber == 0) {
        fieldNumber = static_cast<int16_t>(cb.FieldCount + 1);
        for (int f = 1; f <= limit; ++f) {
            if (DbfField(f, handle).Name == name) {
                fieldNumber = static_cast<int16_t>(f);
                break;
            }
        }
    }
    // A name may appear only once; reusing another field's name gives 109.
    for (int f = 1; f <= limit; ++f) {
        if (f != fieldNumber && DbfField(f, handle).Name == name) {
            status = 109;
            return;
        }
    }
    if (fieldNumber > gMaxFields) {
        status = 116;
        return;
    }
    // Defining the field just past the end grows the count by one.
    if (fieldNumber > cb.FieldCount) cb.FieldCount = fieldNumber;
    DbfFieldEntry& e = DbfField(fieldNumber, handle);
    e.Name = name;
    e.Type = t;
    // The offset is not set here; DbfWriteNewHeader computes all offsets.
    e.Length = length;
    e.Decimals = decimals;
    status = 0;
}

void DbfWriteNewHeader(int16_t handle, int16_t& status) {
    if (!gEngineReady) DbfEngineInit();
    if ((status = CheckHandle(handle)) != 0) return;
    DbfControlBlock& cb = gDbfTable[handle];
    if (cb.FieldCount <= 0) {
        status = 107;
        return;
    }
    if (cb.FieldCount > gMaxFields) {
        status = 108;
        return;
    }
    if (cb.Mode == 0 || cb.Mode == 5) {
        status = 105;
        return;
    }
    // In shared mode the whole file stays locked while descriptors and header are written, and is
    // unlocked at the end whatever the result.
    if (cb.Shared && (status = LockWholeFile(cb, true)) != 0) return;
    int16_t st = 0;
    // Two extra bytes are allocated, but only the descriptor bytes are written from this buffer;
    // the terminator is written separately.
    std::vector<unsigned char> desc(static_cast<size_t>(cb.FieldCount) * kDescriptorSize + 2, 0);
    int offset = 2;
    for (int f = 1; f <= cb.FieldCount; ++f) {
        DbfFieldEntry& e = DbfField(f, handle);
        unsigned char* d = desc.data() + static_cast<size_t>(f - 1) * kDescriptorSize;
        std::memcpy(d, e.Name.data(), std::min<size_t>(e.Name.size(), 10));
        d[11] = static_cast<unsigned char>(e.Type);
        d[16] = static_cast<unsigned char>(e.Length);
        d[17] = static_cast<unsigned char>(e.Decimals);
        // The offset is clamped to fit its 16-bit field; a record that long is refused as 112 a
        // few lines later.
        e.Offset = static_cast<int16_t>(std::min(offset, kMaxRecordLength + 1));
        offset += e.Length;
        // Any M field sets the memo version byte: 0x8B for type 4, else 0x83.
        if (e.Type == 'M') cb.Header.Version = cb.FileType == 4 ? 0x8B : 0x83;
    }
    int recordLength = offset - 1;
    size_t descBytes = static_cast<size_t>(cb.FieldCount) * kDescriptorSize;
    st = WriteAt(cb.Fd, kHeaderSize, desc.data(), descBytes);
    // When 112 is returned the descriptors are already on disk but the header is not written. Type
    // 3 files allow records of at most 4096 bytes.
    if (st == 0 && (recordLength > kMaxRecordLength || (cb.FileType != 4 && recordLength > 4096))) st = 112;
    if (st == 0) {
        StampToday(cb.Header);
        cb.Header.RecordCount = 0;
        // Counts the 32-byte header, the descriptors and one terminator byte. Example: 2 fields
        // give 33 + 64 = 97, so 0x0D lands at byte 96 and 0x1A at byte 97, where the first record
        // starts.
        cb.Header.HeaderLength = static_cast<uint16_t>(33 + 32 * cb.FieldCount);
        cb.Header.RecordLength = static_cast<uint16_t>(recordLength);
        const unsigned char end[2] = {0x0D, 0x1A};
        st = WriteAt(cb.Fd, kHeaderSize + static_cast<int64_t>(descBytes), end, 2);
    }
    if (st == 0) {
        // Dirty makes DbfClose stamp and write the header again.
        cb.Dirty = true;
        // With the header in memory it reaches the file only at close.
        if (!cb.HeaderInMemory) st = WriteHeader(cb);
    }
    status = st;
    if (cb.Shared) {
        int16_t un = LockWholeFile(cb, false);
        // An unlock failure replaces the status, even a success.
        if (un != 0) status = un;
    }
}

void DbfClose(int16_t handle, int16_t& status, int16_t option) {
    if (!gEngineReady) DbfEngineInit();
    if ((status = CheckHandle(handle)) != 0) return;
    DbfControlBlock& cb = gDbfTable[handle];
    // This lock is released by closing the descriptor on success, and explicitly on failure.
    if (cb.Shared && (status = LockWholeFile(cb, true)) != 0) return;
    // Pending appends go first so the header written below counts only records on disk.
    int16_t st = FlushAppends(cb);
    // Without the header in memory, the file's own header is the one that gets stamped and
    // written.
    if (st == 0 && !cb.HeaderInMemory) st = ReloadHeader(handle);
    // Option 2 or more closes without writing the header even when records changed.
    if (st == 0 && option < 2 && cb.Dirty) {
        StampToday(cb.Header);
        st = WriteHeader(cb);
    }
    if (st != 0) {
        if (cb.Shared) LockWholeFile(cb, false);
        status = st;
        return;
    }
    int rc = ::close(cb.Fd);
    int err = errno;
    ResetSlot(handle);
    // The descriptor is gone even when closing reports an error; the slot is free.
    status = rc == 0 ? 0 : StatusOfErrno(err);
}

void DbfGetInfo(int16_t handle, int16_t& status, int16_t& fileType, bool& hasMemo, int32_t& recordCount,
                int16_t& fieldCount, int16_t& recordLength, Text& lastUpdate) {
    if (!gEngineReady) DbfEngineInit();
    if ((status = CheckHandle(handle)) != 0) return;
    DbfControlBlock& cb = gDbfTable[handle];
    if (!cb.HeaderInMemory && (status = ReloadHeader(handle)) != 0) return;
    const DbfHeader& h = cb.Header;
    hasMemo = h.Version == 0x83 || h.Version == 0x8B;
    // The year byte counts years since 1900.
    char date[24];
    // Formats the stored date as month-day-year with the full four-digit year.
    std::snprintf(date, sizeof date, "%02d-%02d-%d", h.LastUpdate[1], h.LastUpdate[2], 1900 + h.LastUpdate[0]);
    lastUpdate = date;
    recordCount = h.RecordCount;
    fieldCount = cb.FieldCount;
    recordLength = static_cast<int16_t>(h.RecordLength);
    fileType = cb.FileType;
    status = 0;
}

void DbfGetFieldInfo(int16_t handle, int16_t& status, int16_t& fieldNumber, Text& name, Text& type,
                     int16_t& length, int16_t& decimals) {
    if (!gEngineReady) DbfEngineInit();
    if ((status = CheckHandle(handle)) != 0) return;
    DbfControlBlock& cb = gDbfTable[handle];
    // Field number 0 searches by name; 1 to FieldCount picks that field directly.
    if (fieldNumber < 0 || fieldNumber > cb.FieldCount) {
        status = 116;
        return;
    }
    name = Trim(Upper(name));
    if (fieldNumber != 0) {
        // With a number given, the caller's name is overwritten by the stored one.
        name = DbfField(fieldNumber, handle).Name;
    } else {
        int found = 0;
        for (int f = 1; f <= cb.FieldCount && found == 0; ++f)
            if (DbfField(f, handle).Name.find(name) != Text::npos) found = f;
        if (found == 0) {
            status = 106;
            return;
        }
        fieldNumber = static_cast<int16_t>(found);
    }
    // The stored name carries NUL padding, which is cut off before returning.
    size_t nul = name.find('\0');
    if (nul != Text::npos) name.resize(nul);
    const DbfFieldEntry& e = DbfField(fieldNumber, handle);
    type = Text(1, e.Type);
    length = e.Length;
    decimals = e.Decimals;
    status = 0;
}

// ---- Records ----

void DbfReadRecord(int16_t handle, int16_t& status, int32_t& recordNumber, Text& record) {
    if (!gEngineReady) DbfEngineInit();
    if ((status = CheckHandle(handle)) != 0) return;
    DbfControlBlock& cb = gDbfTable[handle];
    // A handle whose record length is still 0, such as a fresh create before DbfWriteNewHeader,
    // has no records to read.
    if (cb.Header.RecordLength == 0) {
        status = 118;
        return;
    }
    if (!cb.HeaderInMemory && (status = ReloadHeader(handle)) != 0) return;
    int64_t n;
    // 0 means the record after the current one and -1 the one before; other values are absolute.
    // Example: current record 5 gives 6 for 0 and 4 for -1.
    if (recordNumber == 0) n = static_cast<int64_t>(cb.CurrentRecord) + 1;
    else if (recordNumber == -1) n = static_cast<int64_t>(cb.CurrentRecord) - 1;
    else n = recordNumber;
    if (n < 1 || n > cb.Header.RecordCount) {
        status = 113;
        return;
    }
    int rl = cb.Header.RecordLength;
    // Checked after a possible reload, since this length sizes the output text.
    if (rl < 1 || rl > kDbfMaxReadRecord) {
        status = 118;
        return;
    }
    // Gathered appends are written first so a read of a just-appended record finds it in the file.
    if ((status = FlushAppends(cb)) != 0) return;
    record.resize(static_cast<size_t>(rl));
    int64_t pos = cb.Header.HeaderLength + (n - 1) * static_cast<int64_t>(rl);
    if ((status = ReadRecordBytes(cb, pos, record.data(), record.size())) != 0) return;
    // Only a successful read moves the current record.
    cb.CurrentRecord = static_cast<int32_t>(n);
    recordNumber = static_cast<int32_t>(n);
}

void DbfWriteRecord(int16_t handle, int16_t& status, int32_t& recordNumber, const Text& record) {
    if (!gEngineReady) DbfEngineInit();
    if ((status = CheckHandle(handle)) != 0) return;
    DbfControlBlock& cb = gDbfTable[handle];
    bool headerLocked = false, recordLocked = false;
    int16_t st = 0;
    // In shared mode the header is read under the lock, so that two programs appending
    // to one file see each other's record count.
    if (cb.Shared) {
        st = LockHeaderRegion(cb, true);
        headerLocked = st == 0;
    }
    // Without the header in memory the count and header length are re-read each time, under the
    // header lock when shared.
    if (st == 0 && !cb.HeaderInMemory) st = ReloadHeader(handle);
    if (cb.Shared) {
        // A shared append also locks the record slot it is about to fill.
        if (st == 0 && recordNumber == 0) {
            DbfLockRecords(handle, st, cb.Header.RecordCount + 1, 1);
            recordLocked = st == 0;
        }
    }
    int64_t n = 0;
    if (st == 0) {
        // 0 appends after the last counted record; any other number overwrites an existing record
        // and must lie within the count.
        if (recordNumber == 0) n = static_cast<int64_t>(cb.Header.RecordCount) + 1;
        else n = recordNumber;
        // A count the file cannot hold (negative, or at the 32-bit limit) takes no append.
        if (n < 1 || n > INT32_MAX || (recordNumber != 0 && n > cb.Header.RecordCount)) st = 113;
    }
    // The record must be exactly the record length, deletion flag included; otherwise 114.
    if (st == 0 && record.size() != cb.Header.RecordLength) st = 114;
    if (st == 0) {
        int64_t pos = cb.Header.HeaderLength + (n - 1) * static_cast<int64_t>(cb.Header.RecordLength);
        // The read-ahead is dropped before any write, so it never returns bytes older than this
        // write.
        cb.ReadCache.clear();
        // Appends are gathered only on a writable, unshared handle whose header is in memory, and
        // only when the record follows directly on the pending bytes.
        if (recordNumber == 0 && cb.HeaderInMemory && !cb.Shared && cb.Writable &&
            (cb.Pending.empty() || pos == cb.PendingStart + static_cast<int64_t>(cb.Pending.size()))) {
            if (cb.Pending.empty()) {
                cb.PendingStart = pos;
                cb.PendingFirst = static_cast<int32_t>(n);
            }
            cb.Pending += record;
            // The count grows at once, so later appends and reads see the gathered records.
            cb.Header.RecordCount = static_cast<int32_t>(n);
            if (cb.Pending.size() >= kAppendBatch) st = FlushAppends(cb);
        } else {
            // Any other write flushes pending appends first, so the file is in step before this
            // record goes to its own position.
            st = FlushAppends(cb);
            if (st == 0) st = WriteAt(cb.Fd, pos, record.data(), record.size());
        }
    }
    if (st == 0) {
        if (recordNumber == 0) cb.Header.RecordCount = static_cast<int32_t>(n);
        recordNumber = static_cast<int32_t>(n);
        // When the header lives in the file it is rewritten after each record so the count on disk
        // stays current.
        if (!cb.HeaderInMemory) st = WriteHeader(cb);
        cb.Dirty = true;
    }
    status = st;
    if (recordLocked) {
        int16_t un = 0;
        // The count now includes the appended record, so this unlocks the slot locked above.
        DbfUnlockRecords(handle, un, cb.Header.RecordCount, 1);
        if (un != 0) status = un;
    }
    if (headerLocked) {
        int16_t un = LockHeaderRegion(cb, false);
        if (un != 0) status = un;
    }
}

void DbfAddRecord(int16_t handle, int16_t& status, int16_t& fieldCount, std::vector<Text>& values,
                  int32_t& recordNumber) {
    if (!gEngineReady) DbfEngineInit();
    if ((status = CheckHandle(handle)) != 0) return;
    DbfControlBlock& cb = gDbfTable[handle];
    // values[0] holds the deletion flag and values[1] onward the fields, so highest is the last
    // field index present.
    int highest = static_cast<int>(values.size()) - 1;
    // The count is brought into 0 to FieldCount and no further than the last value given, and the
    // caller sees it. Example: FieldCount 5, values 0 to 3 and a request of 0 give 3.
    if (fieldCount > cb.FieldCount) fieldCount = cb.FieldCount;
    if (fieldCount < 1) fieldCount = static_cast<int16_t>(std::min(highest, 32767));
    if (fieldCount > highest) fieldCount = static_cast<int16_t>(std::max(highest, 0));
    if (fieldCount > cb.FieldCount) fieldCount = cb.FieldCount;
    if (fieldCount < 0) fieldCount = 0;
    int rl = cb.Header.RecordLength;
    // Unfilled bytes stay spaces, the deletion flag too unless values[0] gives one.
    Text rec(static_cast<size_t>(rl), ' ');
    for (int f = 1; f <= fieldCount; ++f) {
        const DbfFieldEntry& e = DbfField(f, handle);
        // A zero offset or length means the layout was never computed, as after DbfCheckFieldDef
        // alone.
        if (e.Offset == 0 || e.Length == 0) {
            status = 110;
            return;
        }
        if (e.Offset + e.Length - 1 > rl) {
            status = 114;
            return;
        }
        Text& v = values[static_cast<size_t>(f)];
        size_t len = static_cast<size_t>(e.Length);
        char* dst = rec.data() + (e.Offset - 1);
        // N values are right-aligned; a value longer than the field keeps its first characters.
        if (e.Type == 'N') {
            size_t take = std::min(v.size(), len);
            std::memcpy(dst + (len - take), v.data(), take);
        } else if (e.Type == 'D' && v.find_first_not_of(' ') != Text::npos) {
            int y, m, d;
            if (!ReadShortDate(v, y, m, d)) {
                status = 146;
                return;
            }
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
            v = buf;
            std::memcpy(dst, buf, std::min<size_t>(8, len));
        } else {
            // Other types are left-aligned and cut at the field length.
            std::memcpy(dst, v.data(), std::min(v.size(), len));
        }
    }
    // The first character of values[0], if any, becomes the deletion flag byte.
    if (!values.empty() && !values[0].empty() && rl > 0) rec[0] = values[0][0];
    // The write follows DbfWriteRecord's rules, so recordNumber 0 appends.
    DbfWriteRecord(handle, status, recordNumber, rec);
}

// Sets status 0 and takes no lock; the handle and range arguments are not used.
void DbfLockRecords(int16_t, int16_t& status, int32_t, int32_t) { status = 0; }

// Sets status 0; the arguments are not used.
void DbfUnlockRecords(int16_t, int16_t& status, int32_t, int32_t) { status = 0; }

// Reads the first two bytes as a little-endian 16-bit number; missing bytes count as 0, so "A"
// gives 65 and an empty text 0.
int16_t BytesToInt(const Text& text) {
    unsigned lo = text.size() > 0 ? static_cast<unsigned char>(text[0]) : 0;
    unsigned hi = text.size() > 1 ? static_cast<unsigned char>(text[1]) : 0;
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

// Empty text sets status 5 and returns 0; otherwise status is left alone.
int16_t NumberTextCheck(const Text& text, int16_t& status) {
    if (text.empty()) {
        status = 5;
        return 0;
    }
    double v = TextValue(text);
    // Text that does not read as positive and does not start with '0' gives 0.
    if (!(v > 0 || text[0] == '0')) return 0;
    // Returns -1 when NumberText of the value is as long as the trimmed text; only the lengths are
    // compared, not the characters.
    return NumberText(v).size() == Trim(text).size() ? -1 : 0;
}
