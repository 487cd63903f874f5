#include "storage/fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>  // renameat2
#include <cstring>
#include <vector>

#include "platform/messages.h"
#include "storage/faultpoints.h"
#include "storage/text1252.h"

namespace {

constexpr int kMaxFileNumber = 511;
constexpr size_t kReadAhead = 64 * 1024;

struct OpenFile {
    int fd = -1;
    int mode = 0;
    std::string path;
    // The file itself, and whether another number was opened on it: then a write drops
    // the other numbers' read caches, so that each number reads what the others wrote.
    dev_t dev = 0;
    ino_t ino = 0;
    bool shared = false;
    // Read cache: bytes [cacheStart, cacheStart + cache.size()) of the file.
    int64_t cacheStart = 0;
    std::vector<char> cache;
    // Write batch: bytes [pendingStart, pendingStart + pending.size()) not yet written.
    bool batch = false;
    bool batchFailed = false;
    int64_t pendingStart = 0;
    std::vector<char> pending;
};

constexpr size_t kBatchBytes = 1024 * 1024;

std::vector<OpenFile> gFiles(kMaxFileNumber + 1);

OpenFile* Lookup(int fileNo) {
    if (fileNo < 1 || fileNo > kMaxFileNumber || gFiles[fileNo].fd < 0) return nullptr;
    return &gFiles[fileNo];
}

// Tells the user that reading or writing an open file failed: the file-error message of
// the cause where there is one, else a plain sentence naming the file.
void ReportIoFailure(const char* what, const std::string& path, int err) {
    // A file number opened for reading only has no access for writing.
    const int code = err == EBADF ? 54 : FileErrorCodeOf(err, kModeBinary);
    if (code != 0 && code != 68) {
        FileErrorMessage(code);
        return;
    }
    MsgBox(std::string("Could not ") + what + " the file " + ShownFileName(path) + ".", MsgButtons::OK,
           MsgIcon::Exclamation, "File Error");
}

// After a write through f: the other numbers on the same file forget what they read.
void DropOtherCaches(const OpenFile& f) {
    if (!f.shared) return;
    for (OpenFile& other : gFiles)
        if (&other != &f && other.fd >= 0 && other.dev == f.dev && other.ino == f.ino) other.cache.clear();
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes n bytes at pos. A write that fails part way has changed the bytes before the
// point it reached, so the other numbers on the file forget what they read then too.
bool WriteAll(OpenFile& f, int64_t pos, const char* in, size_t n) {
    size_t end = n;
    int err = FaultCheckWrite(n, end, f.path);
    size_t done = 0;
    while (done < end) {
        ssize_t put = f.mode == kModeAppend || f.mode == kModeOutput
                          ? ::write(f.fd, in + done, end - done)
                          : ::pwrite(f.fd, in + done, end - done, pos + static_cast<int64_t>(done));
        if (put < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        done += static_cast<size_t>(put);
    }
    if (err == 0) return true;
    f.cache.clear();
    DropOtherCaches(f);
    ReportIoFailure("write", f.path, err);
    return false;
}

// Writes what a batch has gathered; a failure is told once and remembered.
bool FlushPending(OpenFile& f) {
    if (f.pending.empty()) return !f.batchFailed;
    bool ok = f.batchFailed || WriteAll(f, f.pendingStart, f.pending.data(), f.pending.size());
    if (!ok) f.batchFailed = true;
    DropOtherCaches(f);
    f.pending.clear();
    return ok && !f.batchFailed;
}

// Fills the read cache with the kReadAhead bytes from start; false after telling the user.
bool FillCache(OpenFile& f, int64_t start) {
    f.cache.resize(kReadAhead);
    ssize_t got;
    do {
        got = ::pread(f.fd, f.cache.data(), kReadAhead, start);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        const int err = errno;
        f.cache.clear();
        ReportIoFailure("read", f.path, err);
        return false;
    }
    f.cache.resize(static_cast<size_t>(got));
    f.cacheStart = start;
    return true;
}

// Reads n bytes at pos straight from the file; past its end the bytes stay as they are.
bool ReadUncached(OpenFile& f, int64_t pos, char* out, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(f.fd, out + done, n - done, pos + static_cast<int64_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            ReportIoFailure("read", f.path, errno);
            return false;
        }
        if (got == 0) break;  // end of file
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

std::string FileNamePart(const std::string& path) {
    size_t p = path.find_last_of('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

Text ShownFileName(const std::string& path) { return AnsiFromUtf8(FileNamePart(path)); }

std::string DirectoryPart(const std::string& path) {
    size_t p = path.find_last_of('/');
    return p == std::string::npos ? std::string() : path.substr(0, p);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string ResolvePath(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) return path;
    std::string dir = DirectoryPart(path);
    std::string name = FileNamePart(path);
    if (name.empty()) return path;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return path;
    std::string found;
    Text want = UpperCase1252(name);
    while (dirent* e = ::readdir(d)) {
        std::string candidate = e->d_name;
        if (candidate.size() == name.size() && UpperCase1252(candidate) == want) {
            found = candidate;
            break;
        }
    }
    ::closedir(d);
    if (found.empty()) return path;
    return dir.empty() ? found : dir + "/" + found;
}

int FileErrorCodeOf(int err, int mode) {
    switch (err) {
    case ENXIO:
    case ENODEV: return 68;
    case ENOMEDIUM: return 71;
    case ENOSPC:
    case EDQUOT:
    case EIO: return 57;
    case ENAMETOOLONG:
    case EINVAL: return 64;
    case ENOENT:
        // A missing file read in input mode has no message; a missing directory has.
        return mode == kModeInput ? 0 : 76;
    case ENOTDIR: return 76;
    case EISDIR:
    // Refused for lack of permission: said, so that nothing is lost without a word.
    case EACCES:
    case EPERM:
    case EROFS: return 54;
    default: return 0;
    }
}

int FileErrorMessage(int code) {
    const char* text = nullptr;
    switch (code) {
    case 68: text = "That device appears to be unavailable."; break;
    case 71: text = "The disk is not ready."; break;
    case 57: text = "The disk is full."; break;
    case 64:
    case 52: text = "That file name is illegal."; break;
    case 76: text = "That path doesn't exist."; break;
    case 54: text = "Can't open your file for that type of access."; break;
    case 55: text = "That file is already open."; break;
    case 62:
        text = "This file has a nonstandard end-of-file marker,"
               "or an attempt was made to read beyond "
               "the end-of-file marker.";
        break;
    default: return 3;
    }
    MsgButtons buttons = code == 68 ? MsgButtons::RetryCancel : MsgButtons::OK;
    MsgAnswer a = MsgBox(text, buttons, MsgIcon::Exclamation, "File Error");
    return a == MsgAnswer::Retry ? 0 : 2;
}

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    return IsRegularFile(ResolvePath(path));
}

int OpenDataFile(const std::string& path, int mode, int recordLength, bool privateFile) {
    if (mode < kModeOutput || mode > kModeBinary) return 0;
    if (mode == kModeRandom && recordLength < 1) return 0;
    for (;;) {
        int fileNo = 0;
        for (int i = 1; i <= kMaxFileNumber; ++i) {
            if (gFiles[i].fd < 0) { fileNo = i; break; }
        }
        int err = 0;
        int fd = -1;
        std::string real = ResolvePath(path);
        if (fileNo == 0) {
            err = EMFILE;
        } else if (path.empty()) {
            err = EINVAL;
        } else if (int fault = OpenFaultCheck(real)) {
            err = fault;
        } else {
            mode_t perms = privateFile ? 0600 : 0666;
            // Non-blocking, so that a pipe or device file cannot hang the open.
            int flags = O_CLOEXEC | O_NONBLOCK;
            switch (mode) {
            case kModeOutput: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
            case kModeInput: flags |= O_RDONLY; break;
            case kModeAppend: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
            default: flags |= O_RDWR | O_CREAT; break;
            }
            fd = ::open(real.c_str(), flags, perms);
            // Random and binary files that cannot be written (read-only media, a file
            // without write permission) are still opened for reading.
            if (fd < 0 && (mode == kModeRandom || mode == kModeBinary) && (errno == EACCES || errno == EROFS || errno == EPERM))
                fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0) {
                err = errno;
            } else {
                // Only ordinary files are the program's files: a directory cannot be
                // opened for that access, and a pipe or device counts as unavailable.
                struct stat st;
                if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                    err = (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) ? EISDIR : ENXIO;
                    ::close(fd);
                    fd = -1;
                } else {
                    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                }
            }
        }
        if (fd >= 0) {
            struct stat st;
            ::fstat(fd, &st);
            OpenFile& f = gFiles[fileNo];
            f.fd = fd;
            f.mode = mode;
            f.path = real;
            f.cacheStart = 0;
            f.cache.clear();
            f.dev = st.st_dev;
            f.ino = st.st_ino;
            f.shared = false;
            for (OpenFile& other : gFiles) {
                if (&other != &f && other.fd >= 0 && other.dev == f.dev && other.ino == f.ino) {
                    other.shared = true;
                    f.shared = true;
                }
            }
            return fileNo;
        }
        int code = FileErrorCodeOf(err, mode);
        if (code == 0 || FileErrorMessage(code) != 0) return 0;
    }
}

bool FileRead(int fileNo, int64_t pos, void* buf, size_t n) {
    OpenFile* f = Lookup(fileNo);
    std::memset(buf, 0, n);
    if (!f || pos < 0) return false;
    if (!f->pending.empty()) FlushPending(*f);
    char* out = static_cast<char*>(buf);
    // Small reads go through the read-ahead cache; large ones straight to the file.
    if (n <= kReadAhead / 4) {
        int64_t cacheEnd = f->cacheStart + static_cast<int64_t>(f->cache.size());
        if ((pos < f->cacheStart || pos + static_cast<int64_t>(n) > cacheEnd) && !FillCache(*f, pos)) return false;
        int64_t offset = pos - f->cacheStart;
        int64_t avail = static_cast<int64_t>(f->cache.size()) - offset;
        if (avail > 0) std::memcpy(out, f->cache.data() + offset, std::min<int64_t>(avail, static_cast<int64_t>(n)));
        return true;
    }
    return ReadUncached(*f, pos, out, n);  // past the end of the file the rest stays zero
}

bool FileReadBackward(int fileNo, int64_t pos, void* buf, size_t n) {
    OpenFile* f = Lookup(fileNo);
    if (!f || pos < 0 || n > kReadAhead / 4) return FileRead(fileNo, pos, buf, n);
    if (!f->pending.empty()) FlushPending(*f);
    const int64_t end = pos + static_cast<int64_t>(n);
    const int64_t cacheEnd = f->cacheStart + static_cast<int64_t>(f->cache.size());
    if (pos < f->cacheStart || end > cacheEnd) {
        // Moving the cache to the block that ends with the bytes wanted makes FileRead
        // read that block.
        if (!FillCache(*f, std::max<int64_t>(0, end - static_cast<int64_t>(kReadAhead)))) {
            std::memset(buf, 0, n);
            return false;
        }
    }
    return FileRead(fileNo, pos, buf, n);
}

bool FileReadScattered(int fileNo, int64_t pos, void* buf, size_t n) {
    OpenFile* f = Lookup(fileNo);
    if (!f || pos < 0 || n > kReadAhead / 4) return FileRead(fileNo, pos, buf, n);
    const int64_t cacheEnd = f->cacheStart + static_cast<int64_t>(f->cache.size());
    if (!f->pending.empty() || (pos >= f->cacheStart && pos + static_cast<int64_t>(n) <= cacheEnd))
        return FileRead(fileNo, pos, buf, n);
    std::memset(buf, 0, n);
    return ReadUncached(*f, pos, static_cast<char*>(buf), n);
}

bool FileWrite(int fileNo, int64_t pos, const void* buf, size_t n) {
    OpenFile* f = Lookup(fileNo);
    if (!f || pos < 0) return false;
    if (f->mode == kModeInput) {
        ReportIoFailure("write", f->path, EBADF);
        return false;
    }
    const char* in = static_cast<const char*>(buf);
    if (f->batch) {
        if (f->batchFailed) return false;
        const bool follows = !f->pending.empty() && pos == f->pendingStart + static_cast<int64_t>(f->pending.size());
        if (!follows || f->pending.size() + n > kBatchBytes) {
            if (!FlushPending(*f)) return false;
            f->pendingStart = pos;
        }
        f->pending.insert(f->pending.end(), in, in + n);
    } else if (!WriteAll(*f, pos, in, n)) {
        return false;
    } else {
        DropOtherCaches(*f);
    }
    // Keep the read cache in step with what was written.
    int64_t cacheEnd = f->cacheStart + static_cast<int64_t>(f->cache.size());
    int64_t end = pos + static_cast<int64_t>(n);
    if (!f->cache.empty() && pos < cacheEnd + 1 && end > f->cacheStart) {
        if (end > cacheEnd && end - f->cacheStart <= static_cast<int64_t>(kReadAhead)) {
            f->cache.resize(static_cast<size_t>(end - f->cacheStart), 0);
            cacheEnd = end;
        }
        int64_t from = std::max(pos, f->cacheStart);
        int64_t to = std::min(end, cacheEnd);
        if (to > from) std::memcpy(f->cache.data() + (from - f->cacheStart), in + (from - pos), static_cast<size_t>(to - from));
    }
    return true;
}

bool FilePrint(int fileNo, const std::string& text) {
    OpenFile* f = Lookup(fileNo);
    if (!f) return false;
    return FileWrite(fileNo, FileLength(fileNo), text.data(), text.size());
}

int64_t FileLength(int fileNo) {
    OpenFile* f = Lookup(fileNo);
    if (!f) return -1;
    if (!f->pending.empty()) FlushPending(*f);
    struct stat st;
    if (::fstat(f->fd, &st) != 0) return -1;
    return st.st_size;
}

std::string FilePath(int fileNo) {
    OpenFile* f = Lookup(fileNo);
    return f ? f->path : std::string();
}

bool FileSync(int fileNo) {
    OpenFile* f = Lookup(fileNo);
    if (!f) return false;
    if (!FlushPending(*f)) return false;
    int err = FaultCheck(FaultOp::Sync);
    if (err != 0 || ::fsync(f->fd) != 0) {
        ReportIoFailure("write", f->path, err != 0 ? err : errno);
        return false;
    }
    return true;
}

void FileStartWriteback(int fileNo) {
    OpenFile* f = Lookup(fileNo);
    if (!f || !FlushPending(*f)) return;
    // Only a hint: a failure here shows at the FileSync that follows.
    ::sync_file_range(f->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool CloseFile(int fileNo) {
    OpenFile* f = Lookup(fileNo);
    if (!f) return false;
    bool flushed = FlushPending(*f);
    int rc = ::close(f->fd);
    int err = errno;
    std::string path = f->path;
    *f = OpenFile{};
    if (rc != 0 && err != EINTR) {
        ReportIoFailure("write", path, err);
        return false;
    }
    return flushed;
}

void FileBeginBatch(int fileNo) {
    if (OpenFile* f = Lookup(fileNo)) {
        f->batch = true;
        f->batchFailed = false;
    }
}

bool FileEndBatch(int fileNo) {
    OpenFile* f = Lookup(fileNo);
    if (!f) return false;
    bool ok = FlushPending(*f);
    f->batch = false;
    f->batchFailed = false;
    return ok;
}

void CloseAllFiles() {
    for (int i = 1; i <= kMaxFileNumber; ++i) {
        if (gFiles[i].fd >= 0) ::close(gFiles[i].fd);
        gFiles[i] = OpenFile{};
    }
}

int OpenFileCount() {
    return static_cast<int>(std::count_if(gFiles.begin(), gFiles.end(), [](const OpenFile& f) { return f.fd >= 0; }));
}

bool ReplaceFile(const std::string& newPath, const std::string& targetPath) {
    int err = FaultCheck(FaultOp::Rename);
    if (err != 0 || ::rename(newPath.c_str(), targetPath.c_str()) != 0) {
        ReportIoFailure("replace", targetPath, err != 0 ? err : errno);
        return false;
    }
    return true;
}

bool RemoveFile(const std::string& path) {
    int err = FaultCheck(FaultOp::Remove);
    if (err != 0 || ::unlink(path.c_str()) != 0) {
        ReportIoFailure("remove", path, err != 0 ? err : errno);
        return false;
    }
    return true;
}

namespace {

// The errno of a refused request that the file system does not know how to do.
bool Unsupported(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP; }

}  // namespace

int RenameNoReplace(const std::string& from, const std::string& to) {
    if (int err = FaultCheck(FaultOp::Rename)) return err;
    int err = MissingFeatureCheck(FsFeature::NoReplaceRename);
    if (err == 0) err = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    if (!Unsupported(err)) return err;
    // A link refuses an existing target as the flag does; the first name goes after it.
    err = MissingFeatureCheck(FsFeature::HardLink);
    if (err == 0) err = ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    if (err == 0) {
        err = FaultCheck(FaultOp::Remove);
        if (err == 0 && ::unlink(from.c_str()) == 0) return 0;
        if (err == 0) err = errno;
        ::unlink(to.c_str());  // the file keeps its first name only
        return err;
    }
    if (!Unsupported(err) && err != EPERM) return err;
    // No second names on this file system (EPERM is its answer to a link).
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}
