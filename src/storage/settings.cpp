/*
 * Finds the program directory, derives the INI path and the default catalog directory from it, and
 * reads and writes the settings kept in the INI file and in the shared binary settings file.
 * InitPaths has to run first, since every getter and saver here reads gIniPath or gProgramDir,
 * which it sets. ReadCurrentDB may then move gCatalogDir away from the program directory. The
 * shared settings travel between the file and gSharedSettings as one 44-byte block at a fixed
 * offset.
 */
#include "storage/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/inifile.h"
#include "storage/macrofile.h"
#include "storage/mbf.h"
#include "storage/ndx.h"
#include "storage/text1252.h"

namespace {

// Start of the 44-byte block (40 text bytes, two int16 values); only these bytes are read or
// written, so the bytes before and after stay as the file has them.
constexpr int64_t kSharedTextPos = 42;

std::string ExecutableDir() {
    std::error_code ec;
    // Read through the Linux /proc link; any error gives "", which FindProgramDir treats as no
    // usable executable directory.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    return exe.parent_path().string();
}

bool MakeDirs(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Only an error code counts as failure, so a directory that already existed also answers true.
    return !ec;
}

}  // namespace

std::string FindProgramDir() {
    if (const char* home = std::getenv("ZEL_HOME"); home && *home) {
        std::string d = home;
        while (d.size() > 1 && d.back() == '/') d.pop_back();
        MakeDirs(d);
        return d;
    }
    std::string exeDir = ExecutableDir();
    // The executable's directory is used only when the process may write there, since the INI and
    // catalog files live in it.
    if (!exeDir.empty() && ::access(exeDir.c_str(), W_OK) == 0) return exeDir;
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        data = xdg;
    else if (const char* h = std::getenv("HOME"); h && *h)
        data = std::string(h) + "/.local/share";
    else
        data = "/tmp";
    // With neither XDG_DATA_HOME nor HOME set, this becomes /tmp/zelnora.
    std::string d = data + "/zelnora";
    MakeDirs(d);
    return d;
}

void InitPaths() {
    InitIndexes();
    gProgramDir = FindProgramDir();
    gIniPath = JoinPath(gProgramDir, kIniFileName);
    gCatalogDir = gProgramDir;
    InitAltKeyTable();
}

Text ReadCurrentDB() {
    // The whole value: a path cut short would name no catalog.
    std::string value = IniReadString(gIniPath, "Database", "CurrentDB", "");
    if (value.empty()) return "";
    Text name = FileNamePart(value);
    if (!IsValidCatalogName(name)) return "";
    // A bare name is a catalog in the program directory.
    const bool hasDir = value.find('/') != std::string::npos;
    // With a slash present but an empty directory part, the root "/" is used.
    const std::string dir = hasDir ? (DirectoryPart(value).empty() ? "/" : DirectoryPart(value)) : gProgramDir;
    // The data file is checked under the name as stored, before it is upper-cased.
    if (!FileExists(JoinPath(dir, name) + ".DAT")) return "";
    // gCatalogDir changes only once the data file has been found.
    if (hasDir) gCatalogDir = dir;
    // Catalog names are kept in upper case, so the catalog's new files (memo, macros) are
    // named like its data file; the files themselves are found in any letter case.
    return UpperCase1252(name);
}

bool SaveCurrentDB(const std::string& value) { return IniWriteString(gIniPath, "Database", "CurrentDB", value); }

int GetSearchMode() {
    int v = IniReadInt(gIniPath, "Search", "SearchMode", kSearchSequential);
    // Any stored value other than the two known modes falls back to sequential search.
    return (v == kSearchAlpha || v == kSearchSequential) ? v : kSearchSequential;
}

bool SaveSearchMode(int mode) { return IniWriteString(gIniPath, "Search", "SearchMode", std::to_string(mode)); }

int GetReportDest() {
    int v = IniReadInt(gIniPath, "Reports", "ReportDest", kDestMainWindow);
    // A destination outside the known range falls back to the main window.
    return (v >= kDestMainWindow && v <= kDestDbase) ? v : kDestMainWindow;
}

bool SaveReportDest(int dest) { return IniWriteString(gIniPath, "Reports", "ReportDest", std::to_string(dest)); }

void LoadSharedSettings() {
    int f = OpenDataFile(JoinPath(gProgramDir, kSharedSettingsFileName), kModeBinary, 0, true);
    if (f <= 0) return;
    char b[44];
    // When the read fails, for example on a file shorter than 86 bytes, gSharedSettings keeps its
    // previous values.
    if (FileRead(f, kSharedTextPos, b, sizeof b)) {
        std::memcpy(gSharedSettings.Text.data(), b, 40);
        gSharedSettings.Value = GetInt16(b + 40);
        gSharedSettings.SecurityCode = GetInt16(b + 42);
    }
    CloseFile(f);
}

bool SaveSharedSettings() {
    if (IsReadOnlyUse()) return false;  // the read-only marker is never saved
    int f = OpenDataFile(JoinPath(gProgramDir, kSharedSettingsFileName), kModeBinary, 0, true);
    if (f <= 0) return false;
    char b[44];
    std::memcpy(b, gSharedSettings.Text.data(), 40);
    PutInt16(b + 40, gSharedSettings.Value);
    PutInt16(b + 42, gSharedSettings.SecurityCode);
    bool ok = FileWrite(f, kSharedTextPos, b, sizeof b);
    // The file is closed even when the write failed, and a failed close also makes the save fail.
    return CloseFile(f) && ok;
}

void InitCatalogExtensions() {
    // Only slots 1 to 4 are set here.
    gExt[1] = ".DAT";
    gExt[2] = ".SET";
    gExt[3] = ".MCR";
    gExt[4] = ".MEM";
}
