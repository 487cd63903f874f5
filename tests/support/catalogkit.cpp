/*
 * Builds small catalogs on disk for tests through the same storage routines the program uses,
 * writes INI files, and makes reopening the open catalog fail. MakeTestCatalog writes the
 * definition, then the settings, then each entry. The settings writer finds its folder and report
 * through gCatalogDir and gReportName, so these are swapped in for the call and restored after.
 * FailReopenOfOpenCatalog hooks every file open and arms or clears an open fault each time, using
 * the recorded fault operations to tell whether a rename has happened yet.
 */
#include "catalogkit.h"

#include <stdexcept>

#include "storage/catalog.h"
#include "storage/faultpoints.h"
#include "storage/fileio.h"
#include "storage/text1252.h"
#include "testkit.h"

namespace {
// Field names are padded or cut to exactly kFieldNameLength.
Text PadName(const std::string& n) { return PadOrCut(n, kFieldNameLength); }
}  // namespace

// Each of the kFieldCount slots gets a name "Line k" and the plain type. Only the slots given in
// fields get their own name, type and length, so the others keep length 0. The record length is
// derived from these lengths, and any failing step throws runtime_error.
void MakeTestCatalog(const std::string& dir, const std::string& name, const std::vector<FieldSpec>& fields,
                     const std::vector<std::vector<std::string>>& entries, const std::string& reportName) {
    FieldDefs defs{};
    CatalogHeader header{};
    for (size_t k = 0; k < kFieldCount; ++k) {
        defs[k].Name = PadName("Line " + std::to_string(k + 1));
        defs[k].Type = kPlainField;
        if (k < fields.size()) {
            defs[k].Name = PadName(fields[k].name);
            defs[k].Type = static_cast<int16_t>(fields[k].type);
            header.FieldLength[k] = static_cast<int16_t>(fields[k].length);
        }
    }
    header.RecordLength = static_cast<int16_t>(RecordLengthFor(header.FieldLength));
    header.EntryCount = static_cast<int32_t>(entries.size());
    if (!WriteCatalogDefinition(JoinPath(dir, name), defs, header)) throw std::runtime_error("definition");
    const std::string savedDir = gCatalogDir;
    const Text savedReport = gReportName;
    gCatalogDir = dir;
    gReportName = reportName;
    CatalogSettings s{};
    // ReportSelected is 2 when a report is named and 0 otherwise.
    s.ReportSelected = reportName.empty() ? 0 : 2;
    s.PageLength = 60;
    s.QVColWidth = 20;
    if (!WriteCatalogSettings(name, s)) throw std::runtime_error("settings");
    gCatalogDir = savedDir;
    gReportName = savedReport;
    // Entries are written to records 1, 2, … in the order given. Texts beyond kFieldCount are
    // dropped, and missing texts keep Entry's defaults.
    int f = OpenDataFile(JoinPath(dir, name + ".DAT"), kModeBinary, 0);
    if (f <= 0) throw std::runtime_error("data file");
    int32_t n = 0;
    for (const auto& texts : entries) {
        Entry e;
        e.Status = kActiveEntry;
        for (size_t k = 0; k < texts.size() && k < kFieldCount; ++k) e.Field[k] = texts[k];
        WriteEntry(e, header, ++n, f);
    }
    CloseFile(f);
}

void WriteIni(const std::string& dir, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    WriteFileBytes(JoinPath(dir, "ZEL.INI"), text);
}

void FailReopenOfOpenCatalog(bool onceRenamed) {
    RecordFaultOps(onceRenamed);
    WatchFiles([onceRenamed](FileEvent event, const std::string& path) {
        if (event != FileEvent::Open) return;
        const std::string name = FileNamePart(path);
        const bool reopen = gDataFile <= 0 && !gCatalogName.empty() &&
                            UpperCase1252(name) == UpperCase1252(gCatalogName + ".DAT") &&
                            (!onceRenamed || RecordedFaultOps().find('R') != std::string::npos);
        // Any other open (another file, or this one read while no catalog is open) goes through.
        ArmOpenFault(reopen ? name : std::string(), EIO);
    });
}
