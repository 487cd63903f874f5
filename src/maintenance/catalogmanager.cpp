/*
 * Carries out the catalog manager's commands on the catalogs of one directory: it finds their data
 * files, then creates, selects, renames, deletes, backs up, reserves space in, reformats and
 * imports catalogs. Each command works on the line returned by Highlighted. lines_ stays sorted by
 * line text, and AddCatalog and RemoveLine shift selected_ so it stays on the same catalog. When
 * the affected catalog is the open one, a command closes gDataFile first and afterwards either
 * reopens it (ReopenCurrent) or drops it (ForgetCurrent). Before any file is renamed or unlinked,
 * NdxRelease lets go of the index engine's hold on it.
 */
#include "maintenance/catalogmanager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>  // renameat2
#include <filesystem>

#include "dbase/dbfimport.h"
#include "dialogs/prompts.h"
#include "entry/mainstate.h"
#include "entry/opencatalog.h"
#include "maintenance/catalogrewrite.h"
#include "maintenance/changeformat.h"
#include "platform/hourglass.h"
#include "platform/messages.h"
#include "platform/programrunner.h"
#include "storage/faultpoints.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/macrofile.h"
#include "storage/ndx.h"
#include "storage/reportfile.h"
#include "storage/settings.h"
#include "storage/support.h"
#include "storage/text1252.h"

namespace {

constexpr const char* kCatalogExts[] = {".DAT", ".SET", ".MCR", ".MEM"};

// Tells the user that a file could not be renamed or removed.
void ReportFileFailure(const char* what, const std::string& path, int err) {
    const int code = FileErrorCodeOf(err, kModeBinary);
    // When FileErrorCodeOf gives 0 or 68, the user sees the generic message naming the file
    // instead of FileErrorMessage's text.
    if (code != 0 && code != 68) {
        FileErrorMessage(code);
        return;
    }
    MsgBox(std::string("Could not ") + what + " the file " + ShownFileName(path) + ".", MsgButtons::OK,
           MsgIcon::Exclamation, "File Error");
}

// Data files of a directory whose name part is a catalog name, in the file list's order
// (by name, without regard to case).
std::vector<std::string> CatalogDataFiles(const std::string& dir) {
    std::vector<std::string> names;
    // An empty directory name means the working directory.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // A name needs at least one character before ".DAT", and the extension matches in any
        // letter case.
        if (name.size() < 5 || UpperCase1252(name.substr(name.size() - 4)) != ".DAT") continue;
        if (!IsValidCatalogName(name.substr(0, name.size() - 4))) continue;
        struct stat st;
        // stat follows links, and only regular files count, so a folder called X.DAT is skipped.
        if (::stat(JoinPath(dir, name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    ::closedir(d);
    // Sorts case-insensitively with the exact bytes as a tie-break, so "a.DAT" and "B.DAT" sort as
    // A, B and case variants of one name keep a fixed order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const Text ua = UpperCase1252(a), ub = UpperCase1252(b);
        return ua != ub ? ua < ub : a < b;
    });
    return names;
}

// The names of the index files of a catalog, for all 21 fields (key fields or not: the
// sort leaves files for other fields too), each followed by the journal the index engine
// may leave beside it.
std::vector<std::string> IndexFilesOf(const Text& name) {
    std::vector<std::string> files;
    for (int f = 0; f <= kMaxFieldNo; ++f)
        for (const char* side : {"", "-journal"}) files.push_back(IndexFileName(f, name) + side);
    return files;
}

// The files that a catalog new under name would take over when an earlier catalog of that
// name left them (after a failed Delete, or copied in by hand): its macros, memos and keys.
std::vector<std::string> StrayFilesOf(const Text& name) {
    std::vector<std::string> files = {name + ".MCR", name + ".MEM"};
    for (std::string& index : IndexFilesOf(name)) files.push_back(std::move(index));
    return files;
}

// The names of the subfolders of dir.
std::vector<std::string> SubfolderNames(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // Any error ends the listing quietly, so a missing BACKUP folder gives an empty list.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) names.push_back(it->path().filename().string());
    return names;
}

}  // namespace

std::string CatalogLineText(const Text& name, int32_t entryCount) {
    Text padded = name;
    // Names shorter than 8 are padded so the counts line up after the Tab, for example "ABC" with
    // 12 entries becomes "ABC     \t12". Longer names stay as they are.
    if (padded.size() < 8) padded.resize(8, ' ');
    return padded + "\t" + std::to_string(entryCount);
}

std::string ReserveSizeText(float kilobytes) {
    // Rounds to tenths first. For example, 2.25 K becomes 22.5, llround gives 23, so whole is 2
    // and digit is 3, which shows "2.3".
    const long long tenths = std::llround(static_cast<double>(kilobytes) * 10.0);
    const long long whole = tenths / 10;
    const long long digit = tenths % 10;
    // A zero whole part is left out, so 0.3 K shows ".3".
    std::string text = whole > 0 ? std::to_string(whole) : std::string();
    text += '.';
    if (digit != 0) text += static_cast<char>('0' + digit);
    return text;
}

std::string BackupHelperPath() {
    std::error_code ec;
    // If the link to the running program can't be read, the helper is looked for relative to the
    // working directory.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return JoinPath(ec ? std::string(".") : exe.parent_path().string(), "durevar");
}

void OpenCatalogMaintenance(MaintenanceHost& host) {
    host.EraseScreen();
    CloseHeldIndex();
    // The open catalog's header is written first, so the manager reads current entry counts from
    // disk.
    if (!gCatalogName.empty()) WriteHeader(gDataFile, gHeader);
    host.ShowCatalogManager();
    // Shown after the modal dialog closes, so the panel shows whichever catalog the manager left
    // current.
    host.SetPanel("CatName", gCatalogName);
    host.FitScreenToCatalog();
    host.EraseScreen();
}

CatalogManager::CatalogManager(MaintenanceHost& host, ManagerForms& forms)
    : backupHelper(BackupHelperPath()), host_(host), forms_(forms) {}

void CatalogManager::Load() {
    dir_ = gCatalogDir.empty() ? gProgramDir : gCatalogDir;
    // The list is filled only once, so a later Load keeps the lines and selection it already has.
    if (lines_.empty()) FillCatalogList();
    if (IsReadOnlyUse()) {
        buttons_.New = false;
        buttons_.ImportDBase = false;
        EnableCatalogButtons(!lines_.empty());
    }
}

void CatalogManager::ChangeDirectory(const std::string& dir) {
    dir_ = dir;
    // The old lines must go first: FillCatalogList skips names already listed, so stale lines
    // would hide catalogs of the same name in the new directory.
    lines_.clear();
    selected_ = -1;
    FillCatalogList();
}

void CatalogManager::FillCatalogList() {
    // The current catalog is matched by its uppercased name, so that line is highlighted.
    const Text current = UpperCase1252(gCatalogName);
    for (const std::string& file : CatalogDataFiles(dir_)) {
        const Text name = UpperCase1252(file.substr(0, file.size() - 4));
        const bool listed = std::any_of(lines_.begin(), lines_.end(), [&](const CatalogLine& l) { return l.name == name; });
        if (listed) continue;  // music.dat beside MUSIC.DAT: one catalog
        // A data file without a settings file is reported and left out of the list.
        if (!FileExists(CatalogFilePath(dir_, name, ".SET"))) {
            MsgBox("Error loading catalog " + name);
            continue;
        }
        const int line = AddCatalog(name);
        // Later AddCatalog calls shift selected_ if lines are inserted before it.
        if (line >= 0 && name == current) {
            selected_ = line;
            currentLabel_ = name;
        }
    }
    if (!lines_.empty()) {
        EnableCatalogButtons(true);
        // If the current catalog is not among the lines, the first line is highlighted.
        if (selected_ < 0) selected_ = 0;
    } else {
        EnableCatalogButtons(false);
    }
}

void CatalogManager::SelectLine(int line) {
    // -1 clears the selection, and an index out of range is ignored.
    if (line >= -1 && line < static_cast<int>(lines_.size())) selected_ = line;
}

Text CatalogManager::Highlighted() const {
    return selected_ >= 0 && selected_ < static_cast<int>(lines_.size()) ? lines_[static_cast<size_t>(selected_)].name
                                                                         : Text();
}

int CatalogManager::AddCatalog(const Text& name) {
    if (!IsValidCatalogName(name)) return -1;
    // Reading the definition of a missing file would create it empty.
    if (!FileExists(CatalogFilePath(dir_, name, ".DAT")) || !FileExists(CatalogFilePath(dir_, name, ".SET"))) return -1;
    FieldDefs defs;
    CatalogHeader header;
    LoadCatalogDefinition(dir_, name, defs, header);
    CatalogLine line{name, CatalogLineText(name, header.EntryCount)};
    // upper_bound on the line text keeps lines_ sorted, and a line whose text is equal to an
    // existing one goes after it.
    auto at = std::upper_bound(lines_.begin(), lines_.end(), line,
                               [](const CatalogLine& a, const CatalogLine& b) { return a.text < b.text; });
    const int index = static_cast<int>(at - lines_.begin());
    lines_.insert(at, line);
    if (selected_ >= index) ++selected_;
    return index;
}

void CatalogManager::RemoveLine(int line) {
    // line must be a valid index. If the removed line was selected, nothing stays selected.
    lines_.erase(lines_.begin() + line);
    if (selected_ == line)
        selected_ = -1;
    else if (selected_ > line)
        --selected_;
}

void CatalogManager::EnableCatalogButtons(bool enabled) {
    // Backup and Select only read the catalog, so they stay available in read-only use; the
    // commands that change it do not.
    const bool writable = enabled && !IsReadOnlyUse();
    buttons_.Backup = enabled;
    buttons_.Select = enabled;
    buttons_.ChangeFormat = writable;
    buttons_.Rename = writable;
    buttons_.Delete = writable;
    buttons_.ReserveSpace = writable;
}

bool CatalogManager::AskNewName(const char* caption, Text& name) {
    PromptSetup setup;
    setup.caption = caption;
    setup.label = "Enter New Catalog Name";
    setup.maxLength = 8;
    Text typed;
    if (!Prompts().AskName(setup, typed)) return false;
    // Uppercased so the catalog's files are created under uppercase names.
    name = UpperCase1252(typed);
    if (IsValidCatalogName(name)) return true;
    Beep();  // the prompt lets only letters and digits through; anything else goes no further
    return false;
}

Text CatalogManager::IndexFilesOwner(const Text& name, const Text& except) const {
    const Text self = UpperCase1252(name), skipped = UpperCase1252(except);
    for (const std::string& file : CatalogDataFiles(dir_)) {
        const Text other = UpperCase1252(file.substr(0, file.size() - 4));
        if (other != self && other != skipped && ShareIndexFiles(name, other)) return other;
    }
    return {};
}

bool CatalogManager::NameRefused(const Text& name, const Text& except, const char* command) {
    const std::string aborted = std::string(" ") + command + " Aborted.";
    // An existing data file refuses the name before any index check is made.
    if (FileExists(CatalogFilePath(dir_, name, ".DAT"))) {
        Beep();
        MsgBox("Catalog already exists." + aborted);
        return true;
    }
    const Text owner = IndexFilesOwner(name, except);
    if (owner.empty()) return false;
    // Where a name has fewer than six letters, the filling is what makes the two alike.
    const std::string filled =
        name.size() < 6 || owner.size() < 6
            ? ", and a shorter name is filled up with X: both names give " + IndexFileName(0, name).substr(0, 6)
            : "";
    Beep();
    MsgBox("Catalog " + name + " would share its index files with catalog " + owner +
           " (index files are named after the first six letters of a catalog's name" + filled + ")." + aborted);
    return true;
}

bool CatalogManager::RemoveLeftovers(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const std::string path = JoinPath(dir_, name);
        // Every file of that name in any letter case.
        while (FileExists(path)) {
            const std::string real = ResolvePath(path);
            NdxRelease(real);
            // FaultCheck may give an error code instead of the unlink taking place.
            int err = FaultCheck(FaultOp::Remove);
            if (err == 0 && ::unlink(real.c_str()) != 0) err = errno;
            if (err != 0) {
                ReportFileFailure("delete", real, err);
                return false;
            }
        }
    }
    return true;
}

void CatalogManager::New() {
    Text name;
    if (!AskNewName("New Catalog", name) || NameRefused(name, {}, "NEW")) return;
    // Macros, memos and indexes left under the name are removed, so the new catalog does not take
    // them over.
    if (!RemoveLeftovers(StrayFilesOf(name))) return;
    NewCatalogDefinition(dir_, name, gWorkFieldDefs, gWorkHeader);
    const Text highlighted = Highlighted();
    if (!highlighted.empty() &&
        MsgBox("Copy format from highlighted catalog " + highlighted + "?", MsgButtons::YesNo, MsgIcon::Question) ==
            MsgAnswer::Yes) {
        LoadCatalogDefinition(dir_, highlighted, gWorkFieldDefs, gWorkHeader);
        // Only the layout is copied; the new catalog starts with no entries.
        gWorkHeader.EntryCount = 0;
    }
    forms_.Repaint();
    if (!forms_.EditLayout("Catalog Setup  (" + name + ")")) return;
    // If the layout editor is cancelled or the write fails, no line is added, although the stray
    // files are already gone.
    if (!WriteCatalogDefinition(JoinPath(dir_, name), gWorkFieldDefs, gWorkHeader)) return;
    const int line = AddCatalog(name);
    // If a line was already selected, AddCatalog has shifted selected_ and the highlight stays
    // where it was.
    if (line >= 0 && selected_ < 0) {
        // The first catalog of the directory: it is highlighted so that the commands apply.
        selected_ = line;
        EnableCatalogButtons(true);
    }
}

void CatalogManager::Select() {
    const Text name = Highlighted();
    if (name.empty()) return;
    const bool wasOpen = !gCatalogName.empty();
    if (wasOpen) {
        // The open catalog's settings are written before its file is closed, so a switch does not
        // lose them.
        WriteCatalogSettings(gCatalogName, gSettings);
        CloseCatalogFile(gDataFile);
        gDataFile = 0;
    }
    const int file = OpenCatalog(dir_, name);
    // OpenCatalog answers 0 on failure; the catalog that was open before is then reopened.
    if (file == 0) {
        MsgBox("The default catalog is invalid or missing. No catalog selected.", MsgButtons::OK, MsgIcon::Exclamation);
        if (wasOpen) ReopenCurrent();
        return;
    }
    // Only needed when no catalog was open before; otherwise the commands are already enabled.
    if (!wasOpen) host_.EnableCatalogCommands();
    gCatalogName = name;
    gDataFile = file;
    gCatalogDir = dir_;
    ReadCatalogSettings(gCatalogName, gSettings);
    // The selected report is checked against the new catalog, and one that cannot be read is
    // dropped.
    if (!gReportName.empty() && !ReadReportFormat(gReportName, gActiveLayout, gActiveLayoutHeader)) {
        Beep();
        MsgBox("Report " + gReportName + " is missing or invalid. No report selected.", MsgButtons::OK,
               MsgIcon::Exclamation);
        gReportName.clear();
    }
    host_.SetPanel("Sorted", gSettings.Sorted == 1 ? "SORTED" : "UNSORTED");
    if (FileExists(CatalogFilePath(gCatalogDir, gCatalogName, ".MCR"))) ReadMacros();
    SaveCurrentDB(JoinPath(dir_, name));
    currentLabel_ = name;
}

void CatalogManager::ReopenCurrent() {
    if (!ReopenOpenCatalog(host_.Screen())) currentLabel_.clear();
}

void CatalogManager::ForgetCurrent() {
    ForgetOpenCatalog(host_.Screen());
    currentLabel_.clear();
}

void CatalogManager::Rename() {
    const Text oldName = Highlighted();
    if (oldName.empty()) return;
    Text newName;
    if (!AskNewName("Rename Catalog", newName) || NameRefused(newName, oldName, "Rename")) return;

    struct Move {
        std::string from, to;
    };
    std::vector<Move> moves;
    for (const char* ext : kCatalogExts) {
        const std::string from = CatalogFilePath(dir_, oldName, ext);
        // Each existing file is renamed from its real on-disk spelling to the new name.
        if (FileExists(from)) moves.push_back({ResolvePath(from), CatalogFilePath(dir_, newName, ext)});
    }
    // Files left under the new name by no catalog (NEW.DAT is not there) give way to the
    // catalog's own. Index files that another catalog names too stay for that catalog, and
    // those of two names that share them are the same files.
    std::vector<std::string> leftovers;
    // .DAT is not in this list because NameRefused has already refused a new name whose data file
    // exists.
    for (const char* ext : {".SET", ".MCR", ".MEM"}) leftovers.push_back(newName + ext);
    // If another catalog names the same index files, they stay where they are and the renamed
    // catalog gets new indexes after the move.
    const bool ownIndexes = IndexFilesOwner(oldName, {}).empty();
    // When the old and new names give the same index file names, the files already fit and are
    // neither moved nor removed.
    if (!ShareIndexFiles(oldName, newName)) {
        const std::vector<std::string> from = IndexFilesOf(oldName), to = IndexFilesOf(newName);
        for (size_t i = 0; ownIndexes && i < from.size(); ++i) {
            const std::string path = JoinPath(dir_, from[i]);
            if (FileExists(path)) moves.push_back({ResolvePath(path), JoinPath(dir_, to[i])});
        }
        leftovers.insert(leftovers.end(), to.begin(), to.end());
    }
    if (!RemoveLeftovers(leftovers)) return;

    // The open data file is closed before it is renamed beneath itself.
    const bool current = IsCurrentCatalog(dir_, oldName);
    if (current) {
        CloseCatalogFile(gDataFile);
        gDataFile = 0;
    }
    HourglassOn();
    // Lets the hourglass appear before the renames block.
    DoEvents();
    size_t done = 0;
    int err = 0;
    // done counts the renames that succeeded; on an error it stops at the one that failed.
    for (; done < moves.size(); ++done) {
        NdxRelease(moves[done].from);
        if ((err = RenameNoReplace(moves[done].from, moves[done].to)) != 0) break;
    }
    if (err != 0) {
        // Put back what was renamed, so that the catalog stays whole under its old name.
        for (size_t i = done; i-- > 0;) RenameNoReplace(moves[i].to, moves[i].from);
    }
    HourglassOff();
    if (err != 0) {
        // moves[done] is the file that failed, because the loop broke before done reached
        // moves.size().
        ReportFileFailure("rename", moves[done].from, err);
        if (current) ReopenCurrent();
        return;
    }

    if (current) {
        gCatalogName = newName;
        currentLabel_ = newName;
        ReopenCurrent();
        // gDataFile is positive only if the reopen under the new name worked.
        if (gDataFile > 0) SaveCurrentDB(JoinPath(dir_, newName));
    }
    // The index files stayed with the other catalog: the renamed one gets its own.
    if (!ownIndexes) RebuildAllIndexes(dir_, newName);
    // RemoveLine leaves selected_ at -1, so the new line's index becomes the selection, or -1 if
    // AddCatalog refused it.
    RemoveLine(selected_);
    selected_ = AddCatalog(newName);
}

void CatalogManager::Delete() {
    const Text name = Highlighted();
    if (name.empty()) return;
    if (MsgBox("Really want to delete catalog " + name + "?", MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
        return;
    const bool current = IsCurrentCatalog(dir_, name);
    if (current) {
        CloseCatalogFile(gDataFile);
        gDataFile = 0;
        // The blank layout in memory only: settings written into NAME.SET now would be
        // all that is left of them should the deletion fail.
        BlankCatalogDefinition(gFieldDefs, gHeader);
    }
    HourglassOn();
    DoEvents();
    std::vector<std::string> files;
    // kCatalogExts starts with .DAT, so files[0] is the data file.
    for (const char* ext : kCatalogExts) files.push_back(CatalogFilePath(dir_, name, ext));
    // Index files that another catalog of the directory names too stay for that catalog.
    if (IndexFilesOwner(name, {}).empty())
        for (const std::string& index : IndexFilesOf(name)) files.push_back(JoinPath(dir_, index));
    // The data file goes first: while it cannot be removed, the catalog stays whole.
    int err = 0;
    std::string failed;
    for (const std::string& f : files) {
        if (!FileExists(f)) continue;
        const std::string real = ResolvePath(f);
        NdxRelease(real);
        const int fault = FaultCheck(FaultOp::Remove);
        // The first error is kept for the message; later failures don't stop the loop unless the
        // data file itself failed.
        if (fault != 0 || ::unlink(real.c_str()) != 0) {
            if (err == 0) {
                err = fault != 0 ? fault : errno;
                failed = real;
            }
            if (f == files[0]) break;
        }
    }
    HourglassOff();
    if (err != 0) ReportFileFailure("delete", failed, err);

    // The data file decides the result. If it is gone, the catalog counts as deleted even though
    // some other file may remain after the error message.
    if (FileExists(files[0])) {
        if (current) ReopenCurrent();
        return;
    }
    if (current) ForgetCurrent();
    RemoveLine(selected_);
    // After a deletion the first line is highlighted; an empty list turns the catalog commands
    // off.
    if (!lines_.empty())
        selected_ = 0;
    else
        EnableCatalogButtons(false);
}

void CatalogManager::Backup() {
    const Text name = Highlighted();
    if (name.empty()) return;
    const bool current = IsCurrentCatalog(dir_, name);
    // The data file is closed while the helper copies it and reopened afterwards, whatever the
    // helper's result.
    if (current) {
        CloseCatalogFile(gDataFile);
        gDataFile = 0;
    }
    // The helper puts each backup into a new folder NAME-... of the folder BACKUP.
    const std::string backups = JoinPath(dir_, "BACKUP");
    // The folders present before the run let the new backup folder be found by difference
    // afterwards.
    const std::vector<std::string> before = SubfolderNames(backups);
    HourglassOn();
    // A nonzero status from the helper counts as a failed backup.
    const int status = RunProgram(backupHelper, {JoinPath(dir_, name)});
    HourglassOff();
    if (current) ReopenCurrent();
    if (status != 0) {
        MsgBox("The backup of catalog " + name + " failed.", MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    std::string folder = backups;
    // The last new NAME-... folder found is named. If none turned up, the message names the BACKUP
    // folder itself.
    for (const std::string& sub : SubfolderNames(backups))
        if (sub.starts_with(name + "-") && std::find(before.begin(), before.end(), sub) == before.end())
            folder = JoinPath(backups, sub);
    MsgBox("Catalog " + name + " was backed up to " + AnsiFromUtf8(folder) + ".", MsgButtons::OK,
           MsgIcon::Information);
}

void CatalogManager::ReserveSpace() {
    const Text name = Highlighted();
    if (name.empty()) return;
    PromptSetup setup;
    setup.caption = "Reserve Space";
    setup.label = "Enter the number of additional entries for which to reserve space.";
    setup.maxLength = 4;
    Text typed;
    if (!Prompts().AskNumber(setup, typed)) return;
    int32_t count = 0;
    // Reads leading digits only, so "12a" gives 12. The count > 999 guard stops after four digits,
    // so the count is at most 9999.
    for (char c : typed) {
        if (c < '0' || c > '9' || count > 999) break;
        count = count * 10 + (c - '0');
    }

    FieldDefs defs;
    CatalogHeader header;
    // The layout is read without opening the catalog.
    if (!ReadSoundCatalogLayout(dir_, name, defs, header)) {
        MsgBox("Error loading catalog " + name);
        return;
    }
    // For example, a record length of 200 with 50 entries gives 10000/1024 = 9.77, shown as "9.8"
    // K.
    const float size = static_cast<float>(header.RecordLength) * static_cast<float>(count) / 1024.0f;
    if (MsgBox(ReserveSizeText(size) + " K will be used. Proceed?", MsgButtons::YesNo, MsgIcon::Question) !=
        MsgAnswer::Yes)
        return;
    // A count of 0 still asks the question (the size shows as ".") but writes nothing.
    if (count == 0) return;

    HourglassOn();
    Entry blank;
    // Blank-slot entries hold each field filled with spaces to its length.
    blank.Status = kBlankSlot;
    for (int k = 0; k < kFieldCount; ++k) {
        const int length = header.FieldLength[static_cast<size_t>(k)];
        if (length > 0) blank.Field[static_cast<size_t>(k)] = Text(static_cast<size_t>(length), ' ');
    }
    const int f = OpenDataFile(CatalogFilePath(dir_, name, ".DAT"), kModeBinary, 0);
    if (f > 0) {
        FileBeginBatch(f);
        bool ok = true;
        // Entries are written at numbers EntryCount+1 to EntryCount+count, stopping at the first
        // failed write. header.EntryCount itself is not changed here.
        for (int32_t i = 1; i <= count && ok; ++i) ok = WriteEntry(blank, header, header.EntryCount + i, f);
        FileEndBatch(f);
        CloseFile(f);
    }
    HourglassOff();
}

void CatalogManager::ChangeFormat() {
    const Text name = Highlighted();
    if (name.empty()) return;
    // A catalog that cannot be opened is told before the layout editor is shown.
    if (!CatalogUsable(dir_, name)) return;
    LoadCatalogDefinition(dir_, name, gWorkFieldDefs, gWorkHeader);
    if (!forms_.EditLayout("Catalog Setup  (" + name + ")")) return;
    DoEvents();
    const bool current = IsCurrentCatalog(dir_, name);
    ChangeCatalogFormat(dir_, name, gWorkFieldDefs, gWorkHeader, current);
    // If the open catalog could not be reopened after the change, it is dropped, so the main
    // window shows no catalog.
    if (current && gDataFile <= 0) ForgetCurrent();
}

void CatalogManager::ImportDBase() {
    if (!forms_.ChooseDbaseFile()) return;
    Text name;
    if (!AskNewName("New Catalog", name) || NameRefused(name, {}, "Import")) return;
    // The new catalog takes over none of the files left under the name, as in New.
    if (!RemoveLeftovers(StrayFilesOf(name))) return;
    ImportDbf3(gChosenFile, name, dir_);
    const int line = AddCatalog(name);
    // The first catalog in an empty directory becomes highlighted and turns the commands on, as in
    // New.
    if (line >= 0 && selected_ < 0) {
        selected_ = line;
        EnableCatalogButtons(true);
    }
}
