// durevar BASEPATH: backs up one catalog. BASEPATH is the catalog's directory, a separator
// and its name (no extension). The catalog's files that exist (NAME.DAT, .SET, .MCR, .MEM
// and the index files of fields 0 to 20) are copied byte for byte into a new folder
// BACKUP/NAME-YYYYMMDD-HHMMSS of that directory (a "-2", "-3"... is added when a backup of
// the same second exists). Each copy is written under a temporary name, synced to the disk
// and then renamed (all are written before the first sync, so the disk works on them
// together); the folders are synced last. Exit status 0 when every file was copied,
// 1 when something could not be copied (told on stderr), 2 for a bad command line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"

namespace {

int Fail(const std::string& what, int err) {
    std::fprintf(stderr, "durevar: %s: %s\n", what.c_str(), std::strerror(err));
    return 1;
}

bool SyncPath(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Copies all of src into the open descriptor out; answers 0 or the errno of the failure.
int CopyBytes(int in, int out) {
    for (;;) {
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0) return 0;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return errno;
        break;  // this file system cannot do it: plain reads and writes from where it stopped
    }
    std::vector<char> buf(1 << 20);
    for (;;) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t put = ::write(out, buf.data() + done, static_cast<size_t>(n - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += put;
        }
    }
}

// One copy under way: its temporary file, still open, and its final name.
struct Copy {
    std::string temp;
    std::string target;
    int fd = -1;
};

// Copies the file at src into folder under a temporary name and starts its write-back;
// 0 or an errno (nothing is left behind then).
int StartCopy(const std::string& src, const std::string& folder, Copy& copy) {
    const std::string name = FileNamePart(src);
    copy.temp = JoinPath(folder, name + ".part");
    copy.target = JoinPath(folder, name);
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    copy.fd = ::open(copy.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (copy.fd < 0) {
        int err = errno;
        ::close(in);
        return err;
    }
    struct stat st;
    int err = ::fstat(in, &st) == 0 ? CopyBytes(in, copy.fd) : errno;
    if (err == 0 && ::fchmod(copy.fd, st.st_mode & 07777) != 0) err = errno;
    ::close(in);
    // The disk starts writing now, while the next file is copied.
    if (err == 0) ::sync_file_range(copy.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    return err;
}

// Waits until the copy is on the disk, then gives it its final name; 0 or an errno.
int FinishCopy(Copy& copy) {
    int err = ::fsync(copy.fd) == 0 ? 0 : errno;
    if (::close(copy.fd) != 0 && err == 0) err = errno;
    copy.fd = -1;
    if (err == 0 && ::rename(copy.temp.c_str(), copy.target.c_str()) != 0) err = errno;
    return err;
}

void DropCopy(Copy& copy) {
    if (copy.fd >= 0) ::close(copy.fd);
    copy.fd = -1;
    ::unlink(copy.temp.c_str());
}

// Makes the new backup folder; "" (after telling why) when it cannot.
std::string MakeBackupFolder(const std::string& dir, const std::string& name) {
    const std::string top = JoinPath(dir, "BACKUP");
    if (::mkdir(top.c_str(), 0777) != 0 && errno != EEXIST) {
        Fail(top, errno);
        return "";
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = JoinPath(top, name + "-" + stamp);
    for (int n = 1; n < 100; ++n) {
        const std::string folder = n == 1 ? base : base + "-" + std::to_string(n);
        if (::mkdir(folder.c_str(), 0777) == 0) return folder;
        if (errno != EEXIST) {
            Fail(folder, errno);
            return "";
        }
    }
    Fail(base, EEXIST);
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: durevar DIRECTORY/NAME\n");
        return 2;
    }
    const std::string base = argv[1];
    const std::string name = FileNamePart(base);
    std::string dir = DirectoryPart(base);
    if (dir.empty()) dir = base.rfind('/', 0) == 0 ? "/" : ".";
    if (!IsValidCatalogName(name)) {
        std::fprintf(stderr, "durevar: %s is not a catalog name (1 to 8 letters and digits)\n", name.c_str());
        return 2;
    }

    std::vector<std::string> files;
    for (const char* ext : {".DAT", ".SET", ".MCR", ".MEM"}) files.push_back(CatalogFilePath(dir, name, ext));
    for (int k = 0; k <= kMaxFieldNo; ++k) files.push_back(JoinPath(dir, IndexFileName(k, name)));
    std::vector<std::string> present;
    for (const std::string& f : files)
        if (FileExists(f)) present.push_back(ResolvePath(f));
    if (present.empty() || !FileExists(files[0])) {
        std::fprintf(stderr, "durevar: no catalog %s in %s\n", name.c_str(), dir.c_str());
        return 1;
    }

    const std::string folder = MakeBackupFolder(dir, name);
    if (folder.empty()) return 1;
    int status = 0;
    std::vector<Copy> copies(present.size());
    for (size_t i = 0; i < present.size(); ++i)
        if (int err = StartCopy(present[i], folder, copies[i])) {
            status = Fail(present[i], err);
            DropCopy(copies[i]);
        }
    for (size_t i = 0; i < present.size(); ++i) {
        if (copies[i].fd < 0) continue;
        if (int err = FinishCopy(copies[i])) {
            status = Fail(present[i], err);
            DropCopy(copies[i]);
        }
    }
    if (!SyncPath(folder)) status = Fail(folder, errno);
    if (!SyncPath(DirectoryPart(folder))) status = Fail(DirectoryPart(folder), errno);
    return status;
}
