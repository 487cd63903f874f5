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

// Not an errno: a failure already told to the user.
constexpr int kToldAlready = -1;

// Writes the intent file whole under a temporary name and renames it into place. Answers 0,
// the errno of the failure, or kToldAlready when the temporary could not be made.
int CommitIntent(const std::string& intentPath, const std::string& text) {
    const std::string tmp = CreateTempBeside(intentPath);
    if (tmp.empty()) return kToldAlready;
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

using IntentLines = std::vector<std::pair<std::string, std::string>>;  // (temporary, target)

const char* DirOrDot(const std::string& dir) { return dir.empty() ? "." : dir.c_str(); }

// The six characters that mkostemp puts after ".~": letters and digits, never the intent
// file's own suffix.
bool IsTempTail(const std::string& six) {
    if (six.size() != 6 || UpperCase1252(six) == "INTENT") return false;
    for (unsigned char c : six)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// True when temp is a name CreateTempBeside makes for target: target, ".~", six characters.
bool IsTempNameFor(const std::string& temp, const std::string& target) {
    return temp.size() == target.size() + kTempTail && temp.compare(0, target.size(), target) == 0 &&
           temp.compare(target.size(), 2, ".~") == 0 && IsTempTail(temp.substr(target.size() + 2));
}

enum class IntentRead { Valid, Invalid, Unreadable };

// Reads an intent file. Valid only when it is whole ("end" last) and every line replaces one
// of the files in replaceable (upper-case names) by a temporary of the form CreateTempBeside
// makes for it that is an ordinary file or gone, no file named twice.
// Unreadable when the file could not be read (it may be tried again later).
IntentRead ReadIntent(const std::string& dir, const std::string& path, const std::vector<std::string>& replaceable,
                      IntentLines& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return IntentRead::Unreadable;
    // An intent this program writes is a few hundred bytes; anything much longer is not one.
    std::string text(4096, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) return IntentRead::Unreadable;
    if (in.gcount() == static_cast<std::streamsize>(text.size())) return IntentRead::Invalid;
    text.resize(static_cast<size_t>(in.gcount()));
    std::vector<std::string> seen;
    size_t at = 0;
    while (at < text.size()) {
        const size_t eol = text.find('\n', at);
        if (eol == std::string::npos) break;
        const std::string line = text.substr(at, eol - at);
        at = eol + 1;
        if (line == "end") return at == text.size() ? IntentRead::Valid : IntentRead::Invalid;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) return IntentRead::Invalid;
        std::string temp = line.substr(0, tab), target = line.substr(tab + 1);
        if (!IsBareName(temp) || !IsBareName(target) || !IsTempNameFor(temp, target)) return IntentRead::Invalid;
        const std::string key = UpperCase1252(target);
        if (std::find(replaceable.begin(), replaceable.end(), key) == replaceable.end() ||
            std::find(seen.begin(), seen.end(), key) != seen.end())
            return IntentRead::Invalid;
        seen.push_back(key);
        struct stat st;
        if (::lstat(JoinPath(dir, temp).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return IntentRead::Invalid;
        lines.emplace_back(std::move(temp), std::move(target));
    }
    return IntentRead::Invalid;  // not whole
}

enum class Finish {
    Done,        // every file in place, the intent removed
    IntentLeft,  // every file in place; the directory sync or the intent's removal failed
    Pending,     // a rename failed: the intent stays, to be finished later
};

// Finishes a committed replacement: each temporary still there is renamed over its target
// (one already gone was renamed before an interruption), the directory is synced and the
// intent file removed. err: the errno of a failed rename.
Finish FinishIntent(const std::string& dir, const std::string& intentPath, const IntentLines& lines, int& err) {
    err = 0;
    for (const auto& [temp, target] : lines) {
        const std::string from = JoinPath(dir, temp);
        struct stat st;
        if (::lstat(from.c_str(), &st) != 0) continue;
        const std::string to = JoinPath(dir, target);
        ReleaseTarget(to);
        if (int e = RenamePath(from, to)) err = e;
    }
    if (err != 0) return Finish::Pending;
    // Until the renames are known to be on the disk the intent stays: a later finish finds
    // its temporaries gone and only removes it.
    if (SyncPath(DirOrDot(dir), true) != 0 || RemovePath(intentPath) != 0) return Finish::IntentLeft;
    return Finish::Done;
}

// The files a replacement may put in place: the data and definition files and the indexes.
std::vector<std::string> ReplaceableFileNames(const Text& name) {
    std::vector<std::string> names = {name + ".DAT", name + ".SET"};
    for (int f = 0; f <= kMaxFieldNo; ++f) names.push_back(IndexFileName(f, name));
    return names;
}

std::vector<std::string> CatalogFileNames(const Text& name) {
    std::vector<std::string> names = ReplaceableFileNames(name);
    for (const char* ext : {".MCR", ".MEM"}) names.push_back(name + ext);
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
    const std::string pattern = targetPath + ".~XXXXXX";
    std::vector<char> buf;
    int fd = -1;
    do {  // a name that reads as the intent file's is not taken
        if (fd >= 0) {
            ::close(fd);
            ::unlink(buf.data());
        }
        buf.assign(pattern.begin(), pattern.end());
        buf.push_back('\0');
        fd = ::mkostemp(buf.data(), O_CLOEXEC);
        if (fd < 0) {
            TellFailure(targetPath, errno);
            return "";
        }
    } while (!IsTempTail(std::string(buf.data() + pattern.size() - 6)));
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
        if (err != kToldAlready) TellFailure(intentPath, err);
        return false;
    }
    // The commit point: the intent is on the disk once its directory is synced. Before it,
    // a failure takes the intent back and leaves every target as it was. (Should removing
    // it fail, it names temporaries that are gone, and the next open only removes it.)
    if (int err = SyncPath(DirOrDot(dir), true)) {
        RemovePath(intentPath);
        DiscardTemps(swaps);
        TellFailure(intentPath, err);
        return false;
    }
    // Committed: the replacement is finished now, and a step that fails is tried once more
    // at once. Only files not put in place make a failure; the next open finishes them.
    IntentLines lines;
    for (const FileSwap& s : swaps) lines.emplace_back(FileNamePart(s.temp), FileNamePart(s.target));
    int err = 0;
    Finish done = FinishIntent(dir, intentPath, lines, err);
    if (done != Finish::Done) {
        int again = 0;
        const Finish retry = FinishIntent(dir, intentPath, lines, again);
        if (done == Finish::Pending) {
            done = retry;
            err = again;
        }
    }
    if (done == Finish::Pending) {
        TellFailure(swaps.front().target, err);
        return false;
    }
    return true;
}

void DiscardTemps(const std::vector<FileSwap>& swaps) {
    for (const FileSwap& s : swaps) ::unlink(s.temp.c_str());
}

void FinishInterruptedReplace(const std::string& dir, const Text& catalogName) {
    if (!IsValidCatalogName(catalogName)) return;
    const Text name = UpperCase1252(catalogName);
    const std::vector<std::string> files = CatalogFileNames(name);
    const std::vector<std::string> replaceable = ReplaceableFileNames(name);
    std::vector<std::string> tempOwners = files;  // the intent files' own temporaries too
    for (const std::string& f : files) tempOwners.push_back(f + ".~INTENT");
    DIR* d = ::opendir(DirOrDot(dir));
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
    // An intent is carried out only when every line of it replaces one of this catalog's
    // files by a temporary made for that file; any other is removed without a rename, and
    // the temporaries it names are left to the cleanup below like any leftover.
    std::vector<std::string> kept;  // temporaries of intents not finished yet
    bool keepAll = false;           // an intent that could not be read: its temporaries are unknown
    for (const std::string& intent : intents) {
        const std::string path = JoinPath(dir, intent);
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;  // no intent this program wrote
        IntentLines lines;
        switch (ReadIntent(dir, path, replaceable, lines)) {
        case IntentRead::Unreadable:
            keepAll = true;
            break;
        case IntentRead::Invalid:
            RemovePath(path);
            break;
        case IntentRead::Valid: {
            int err = 0;
            if (FinishIntent(dir, path, lines, err) == Finish::Pending)  // tried again at the next open
                for (const auto& line : lines) kept.push_back(line.first);
            break;
        }
        }
    }
    if (keepAll) return;
    for (const std::string& temp : temps) {
        if (std::find(kept.begin(), kept.end(), temp) != kept.end()) continue;
        struct stat st;
        const std::string path = JoinPath(dir, temp);
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) RemovePath(path);
    }
}
