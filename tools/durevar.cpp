// durevar BASEPATH: backs up one catalog. BASEPATH is the catalog's directory, a separator
// and its name (no extension). The catalog's files that exist (NAME.DAT, .SET, .MCR, .MEM
// and the index files of fields 0 to 20) are copied byte for byte into a new folder
// BACKUP/NAME-YYYYMMDD-HHMMSS of that directory (a "-2", "-3"... is added when a backup of
// the same second exists). Each copy is written under a temporary name, synced to the disk
// and then renamed; the folders are synced last. Exit status 0 when every file was copied,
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

// Copies the file at src to folder/name through a temporary name; 0 or an errno.
int CopyOne(const std::string& src, const std::string& folder, const std::string& name) {
    const std::string temp = JoinPath(folder, name + ".part");
    const std::string target = JoinPath(folder, name);
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        int err = errno;
        ::close(in);
        return err;
    }
    struct stat st;
    int err = ::fstat(in, &st) == 0 ? CopyBytes(in, out) : errno;
    if (err == 0 && ::fchmod(out, st.st_mode & 07777) != 0) err = errno;
    if (err == 0 && ::fsync(out) != 0) err = errno;
    if (::close(out) != 0 && err == 0) err = errno;
    ::close(in);
    if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) ::unlink(temp.c_str());
    return err;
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
    for (const std::string& src : present) {
        if (int err = CopyOne(src, folder, FileNamePart(src))) status = Fail(src, err);
    }
    if (!SyncPath(folder)) status = Fail(folder, errno);
    if (!SyncPath(DirectoryPart(folder))) status = Fail(DirectoryPart(folder), errno);
    return status;
}
