#include "storage/replacefiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/messages.h"
#include "storage/catalog.h"
#include "storage/faultpoints.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/ndx.h"
#include "storage/text1252.h"

namespace {

constexpr const char* kIntentSuffix = ".~intent";
constexpr size_t kTempTail = 8;  // ".~" and six characters

void TellFailure(const std::string& path, int err) {
    const int code = FileErrorCodeOf(err, kModeBinary);
    if (code != 0 && code != 68) {
        FileErrorMessage(code);
        return;
    }
    MsgBox("Could not replace the file " + ShownFileName(path) + ".", MsgButtons::OK, MsgIcon::Exclamation,
           "File Error");
}

// 0, or the errno of the failure.
int SyncPath(const std::string& path, bool directory) {
    if (int err = FaultCheck(FaultOp::Sync)) return err;
    int fd = ::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return errno;
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    return rc == 0 ? 0 : err;
}

int RenamePath(const std::string& from, const std::string& to) {
    if (int err = FaultCheck(FaultOp::Rename)) return err;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RemovePath(const std::string& path) {
    if (int err = FaultCheck(FaultOp::Remove)) return err;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

int WriteWhole(int fd, const std::string& text) {
    if (int err = FaultCheck(FaultOp::Write)) return err;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(put);
    }
    return 0;
}

// A bare file name that stays in its directory.
bool IsBareName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool IsIndexFile(const std::string& path) {
    const std::string name = FileNamePart(path);
    return name.size() > 4 && UpperCase1252(name.substr(name.size() - 4)) == ".WDX";
}

// Lets go of an index file before it is replaced; its journal must not touch the new file.
void ReleaseTarget(const std::string& target) {
    if (!IsIndexFile(target)) return;
    NdxRelease(target);
    for (const char* side : {"-journal", "-wal", "-shm"}) ::unlink((target + side).c_str());
}

std::string IntentText(const std::vector<FileSwap>& swaps) {
    std::string text;
    for (const FileSwap& s : swaps) text += FileNamePart(s.temp) + "\t" + FileNamePart(s.target) + "\n";
    return text + "end\n";
}

// Writes the intent file whole under a temporary name and renames it into place.
int CommitIntent(const std::string& intentPath, const std::string& text) {
    const std::string tmp = CreateTempBeside(intentPath);
    if (tmp.empty()) return EIO;  // told already
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CLOEXEC);
    int err = fd < 0 ? errno : WriteWhole(fd, text);
    if (fd >= 0 && err == 0) {
        if (int e = FaultCheck(FaultOp::Sync)) err = e;
        else if (::fsync(fd) != 0) err = errno;
    }
    if (fd >= 0) ::close(fd);
    if (err == 0) err = RenamePath(tmp, intentPath);
    if (err != 0) ::unlink(tmp.c_str());
    return err;
}

// Carries out the renames an intent file names; answers 0 or the errno of a failed rename.
int CarryOut(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& lines) {
    int failed = 0;
    for (const auto& [temp, target] : lines) {
        const std::string from = JoinPath(dir, temp);
        struct stat st;
        if (::stat(from.c_str(), &st) != 0) continue;  // renamed before the interruption
        const std::string to = JoinPath(dir, target);
        ReleaseTarget(to);
        if (int err = RenamePath(from, to)) failed = err;
    }
    if (int err = SyncPath(dir.empty() ? "." : dir, true)) failed = failed ? failed : err;
    return failed;
}

// The lines of a complete intent file; false when it is unreadable or not whole.
bool ReadIntent(const std::string& path, std::vector<std::pair<std::string, std::string>>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    int count = 0;
    while (std::getline(in, line) && ++count <= 64) {
        if (line == "end") return true;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) return false;
        std::string temp = line.substr(0, tab), target = line.substr(tab + 1);
        if (!IsBareName(temp) || !IsBareName(target)) return false;
        lines.emplace_back(std::move(temp), std::move(target));
    }
    return false;
}

std::vector<std::string> CatalogFileNames(const Text& name) {
    std::vector<std::string> names;
    for (const char* ext : {".DAT", ".SET", ".MCR", ".MEM"}) names.push_back(name + ext);
    for (int f = 0; f <= kMaxFieldNo; ++f) names.push_back(IndexFileName(f, name));
    return names;
}

// True when entry is FILE + ".~" + six characters (or the intent suffix) for one of files.
bool IsTempOf(const std::string& entry, const std::vector<std::string>& files) {
    if (entry.size() <= kTempTail || entry.compare(entry.size() - kTempTail, 2, ".~") != 0) return false;
    const std::string base = UpperCase1252(entry.substr(0, entry.size() - kTempTail));
    for (const std::string& f : files)
        if (base == f) return true;
    return false;
}

}  // namespace

std::string CreateTempBeside(const std::string& targetPath) {
    std::string pattern = targetPath + ".~XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) {
        TellFailure(targetPath, errno);
        return "";
    }
    struct stat st;
    mode_t mode = 0;
    if (::stat(targetPath.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    return std::string(buf.data());
}

bool ReplaceFilesTogether(const std::vector<FileSwap>& swaps) {
    if (swaps.empty()) return true;
    const std::string dir = DirectoryPart(swaps.front().target);
    for (const FileSwap& s : swaps) {
        if (DirectoryPart(s.temp) != dir || DirectoryPart(s.target) != dir || !IsBareName(FileNamePart(s.target))) {
            DiscardTemps(swaps);
            TellFailure(s.target, EXDEV);
            return false;
        }
        if (int err = SyncPath(s.temp, false)) {
            DiscardTemps(swaps);
            TellFailure(s.target, err);
            return false;
        }
    }
    const std::string intentPath = swaps.front().target + kIntentSuffix;
    if (int err = CommitIntent(intentPath, IntentText(swaps))) {
        DiscardTemps(swaps);
        if (err != EIO || FileExists(intentPath)) TellFailure(intentPath, err);
        return false;
    }
    std::vector<std::pair<std::string, std::string>> lines;
    for (const FileSwap& s : swaps) lines.emplace_back(FileNamePart(s.temp), FileNamePart(s.target));
    if (int err = CarryOut(dir, lines)) {
        TellFailure(swaps.front().target, err);  // the intent stays: the next open completes it
        return false;
    }
    if (int err = RemovePath(intentPath)) {
        TellFailure(intentPath, err);
        return false;
    }
    return true;
}

void DiscardTemps(const std::vector<FileSwap>& swaps) {
    for (const FileSwap& s : swaps) ::unlink(s.temp.c_str());
}

void FinishInterruptedReplace(const std::string& dir, const Text& catalogName) {
    if (!IsValidCatalogName(catalogName)) return;
    const std::string where = dir.empty() ? "." : dir;
    const std::vector<std::string> files = CatalogFileNames(UpperCase1252(catalogName));
    std::vector<std::string> tempOwners = files;  // the intent files' own temporaries too
    for (const std::string& f : files) tempOwners.push_back(f + ".~INTENT");
    DIR* d = ::opendir(where.c_str());
    if (!d) return;
    std::vector<std::string> intents, temps;
    while (const dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        const size_t n = std::char_traits<char>::length(kIntentSuffix);
        if (entry.size() > n && entry.compare(entry.size() - n, n, kIntentSuffix) == 0) {
            const std::string base = UpperCase1252(entry.substr(0, entry.size() - n));
            for (const std::string& f : files)
                if (base == f) intents.push_back(entry);
        } else if (IsTempOf(entry, tempOwners)) {
            temps.push_back(entry);
        }
    }
    ::closedir(d);
    std::vector<std::string> kept;  // temporaries of intents that could not be completed
    for (const std::string& intent : intents) {
        std::vector<std::pair<std::string, std::string>> lines;
        const std::string path = JoinPath(dir, intent);
        if (ReadIntent(path, lines) && CarryOut(dir, lines) != 0) {
            for (const auto& line : lines) kept.push_back(line.first);
            continue;  // tried again at the next open
        }
        RemovePath(path);
    }
    for (const std::string& temp : temps) {
        if (std::find(kept.begin(), kept.end(), temp) != kept.end()) continue;
        struct stat st;
        const std::string path = JoinPath(dir, temp);
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) RemovePath(path);
    }
}
