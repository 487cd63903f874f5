/*
 * Exports catalog entries through one file-scope run record, so calls must come in order:
 * CreateExportDbf, then WriteDbf3Record per entry, then CloseDbf3 or DiscardDbf3. CreateExportDbf
 * builds a field table from the catalog layout and creates a temporary file beside the target.
 * Once any step sets the run's failed flag, later writes return false and the close only cleans
 * up, so the user hears of a failure once. A successful close renames the temporary file over the
 * target. DbfResultSink maps the result-sink calls onto these steps, and its destructor discards a
 * run that was never closed.
 */
#include "dbase/dbfexport.h"

#include <unistd.h>

#include <memory>
#include <vector>

#include "dbase/dbfengine.h"
#include "dialogs/prompts.h"
#include "platform/hourglass.h"
#include "platform/messages.h"
#include "reports/printcommands.h"
#include "search/resultsink.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/replacefiles.h"
#include "storage/support.h"
#include "storage/text1252.h"

Text gDbfErrorText;
int32_t gDbfLastRecord = 0;
Text mDbfFileName;

namespace {

// The export in progress: its temporary file, the file it replaces, and whether a step
// has failed (after which nothing more is written or told).
struct ExportRun {
    int16_t handle = -1;
    std::string temp;
    std::string target;
    bool failed = false;
    std::vector<int> fieldOf;  // catalog field behind dBase field n (index n - 1)
};
ExportRun gRun;

void RemoveTemp() {
    // Clearing the path makes a second call do nothing.
    if (!gRun.temp.empty()) ::unlink(gRun.temp.c_str());
    gRun.temp.clear();
}

// Frees the handle without writing the header and removes the temporary file.
void Abandon(int16_t handle) {
    int16_t status = 0;
    // A handle of -1 means DbfCreate gave none, so only the temporary file is removed.
    if (handle > 0) DbfClose(handle, status, 0);
    RemoveTemp();
    gRun.handle = -1;
}

// A handle of an older run, or any handle after a failure, answers false, so WriteDbf3Record
// returns without writing or telling.
bool IsCurrentRun(int16_t handle) { return handle > 0 && handle == gRun.handle && !gRun.failed; }

// A field whose catalog name is blank is named FIELDn, n its place in the file, with "_2",
// "_3"... added when another field has that name already.
void NameBlankFields(DbfFieldTable& table, int16_t fieldCount) {
    // Checks every row, named or not, so a blank name is tested against all names. Example: fields
    // 1 and 3 blank and field 2 named FIELD1 gives FIELD1_2 and FIELD3.
    auto taken = [&](const Text& name) {
        for (int16_t m = 1; m <= fieldCount; ++m)
            if (table[static_cast<size_t>(m)][4] == name) return true;
        return false;
    };
    for (int16_t n = 1; n <= fieldCount; ++n) {
        Text& name = table[static_cast<size_t>(n)][4];
        if (!name.empty()) continue;
        const Text base = "FIELD" + std::to_string(n);
        Text unique = base;
        for (int i = 2; taken(unique); ++i) unique = base + "_" + std::to_string(i);
        name = unique;
    }
}

}  // namespace

void ShowDbfError(int16_t status, const std::string& tail, const std::string& path) {
    DbfErrorText(status, gDbfErrorText);
    MsgBox(gDbfErrorText + tail + AnsiFromUtf8(path), MsgButtons::OK, MsgIcon::Exclamation);
}

void AskExportDbfName(Text& fileName) {
    fileName = AskOutputFileName("DBASE III Export", "Enter DBASEIII File Name, Extension will be .DBF", ".DBF",
                                 "DBASE III File: ");
}

std::string ExportDbfPath(const Text& fileName) { return OutputFilePath(fileName, ".DBF"); }

void MakeDbfFieldName(Text& name) {
    // Example: "order date  " is trimmed to "order date" and becomes "ORDER_DATE". Bytes of 128
    // and above become "_" as well.
    Text cut = RTrim(name).substr(0, 10);
    for (char& c : cut) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 'a' && u <= 'z') c = static_cast<char>(u - 'a' + 'A');
        else if (!((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))) c = '_';
    }
    name = cut;
}

void CreateExportDbf(const std::string& fileName, int16_t& handle, int16_t& fieldCount) {
    if (gRun.handle > 0) Abandon(gRun.handle);  // a run that was never closed
    gRun = ExportRun{};
    gDbfLastRecord = 0;
    handle = -1;
    fieldCount = 0;
    DbfFieldTable table(kFieldCount + 1, std::vector<Text>(6));
    for (int k = 0; k < kFieldCount; ++k) {
        const int length = gHeader.FieldLength[static_cast<size_t>(k)];
        // Unused catalog fields are skipped, so dBase field n need not be catalog field n - 1;
        // fieldOf keeps the mapping.
        if (length == 0) continue;
        ++fieldCount;
        gRun.fieldOf.push_back(k);
        Text name = gFieldDefs[static_cast<size_t>(k)].Name;
        MakeDbfFieldName(name);
        auto& row = table[static_cast<size_t>(fieldCount)];
        row[1] = "0";
        row[2] = std::to_string(length);
        // Every field is a character field as long as its catalog field.
        row[3] = "C";
        row[4] = name;
    }
    table[0][0] = std::to_string(fieldCount);
    // Runs after all rows are filled, so a generated name is checked against every real name.
    NameBlankFields(table, fieldCount);

    gRun.target = fileName;
    gRun.temp = CreateTempBeside(fileName);
    // The handle stays -1 and the run is marked failed, so the later calls stay silent.
    if (gRun.temp.empty()) {
        gRun.failed = true;
        return;
    }
    int16_t status = 0;
    // Replace mode lets the creation go ahead when a file already exists at the temporary path.
    DbfCreate(gRun.temp, handle, table, kDbfCreateReplace | kDbfHeaderInMemory, status);
    if (status != 0) {
        // Shown with the name the user chose, not the temporary one.
        ShowDbfError(status, "When Creating DBaseIII File: ", fileName);
        Abandon(handle);
        handle = -1;
        gRun.failed = true;
        return;
    }
    gRun.handle = handle;
}

bool WriteDbf3Record(const Entry& entry, int16_t handle, int16_t fieldCount) {
    if (!IsCurrentRun(handle)) return false;
    // Kept between records, so that a long export reuses the texts' storage.
    static std::vector<Text> values;
    values.resize(static_cast<size_t>(fieldCount) + 1);
    // An empty values[0] becomes a space, so every record is written as live.
    values[0].clear();
    for (int n = 1; n <= fieldCount; ++n) {
        Text& value = values[static_cast<size_t>(n)];
        value.clear();
        // Fields with no catalog mapping stay empty.
        if (n > static_cast<int>(gRun.fieldOf.size())) continue;
        const size_t k = static_cast<size_t>(gRun.fieldOf[static_cast<size_t>(n - 1)]);
        if (IsSumType(gFieldDefs[k].Type)) gTotals[k].Add(entry.Field[k]);
        const size_t length = static_cast<size_t>(gHeader.FieldLength[k]);
        // Cuts the text to the field length, then pads it with blanks: for length 5, "AB" becomes
        // "AB   " and "ABCDEFG" becomes "ABCDE".
        value.assign(entry.Field[k], 0, length);
        value.resize(length, ' ');
    }
    int16_t status = 0;
    int32_t record = 0;
    DbfAddRecord(handle, status, fieldCount, values, record);
    if (status != 0) {
        ShowDbfError(status, "When Writing DBaseIII File: ");
        gRun.failed = true;
        return false;
    }
    gDbfLastRecord = record;
    return true;
}

bool CloseDbf3(int16_t handle) {
    int16_t status = 0;
    // A non-positive handle counts as the export's handle only after a failure, such as a failed
    // creation. Any other handle, such as an imported file's, is closed plainly.
    const bool exportFile = (handle > 0 && handle == gRun.handle) || (handle <= 0 && gRun.failed);
    if (!exportFile) {
        DbfClose(handle, status, 0);
        if (status != 0) ShowDbfError(status, "When Closing DBIII File");
        return status == 0;
    }
    if (gRun.failed || handle <= 0) {  // told already
        Abandon(handle);
        return false;
    }
    DbfClose(handle, status, 0);
    // Cleared before the status is checked, so a later DiscardDbf3 does not close the handle
    // again.
    gRun.handle = -1;
    if (status != 0) {
        ShowDbfError(status, "When Closing DBIII File");
        RemoveTemp();
        return false;
    }
    if (!ReplaceFile(gRun.temp, gRun.target)) {
        RemoveTemp();
        return false;
    }
    // Clearing the name stops a later RemoveTemp from deleting the file just put in place.
    gRun.temp.clear();
    return true;
}

void DiscardDbf3(int16_t handle) {
    if (handle > 0 && handle == gRun.handle) Abandon(handle);
    else RemoveTemp();
}

namespace {

class DbfResultSink final : public ResultSink {
public:
    // Throws away a run that neither Close nor CloseEmpty ended.
    ~DbfResultSink() override { DiscardDbf3(handle_); }

    bool Prepare() override {
        InitTotals();
        AskExportDbfName(mDbfFileName);
        if (mDbfFileName.empty()) return false;
        path_ = ExportDbfPath(mDbfFileName);
        CreateExportDbf(path_, handle_, fieldCount_);
        return handle_ > 0;
    }
    bool Output(int32_t, const Entry& entry) override { return WriteDbf3Record(entry, handle_, fieldCount_); }
    void Close(int32_t count) override {
        const bool placed = CloseDbf3(handle_);
        // Once the handle is -1, the destructor's discard only calls RemoveTemp, which finds
        // nothing left to delete.
        handle_ = -1;
        if (!placed) return;
        HourglassOff();
        Text message = "Wrote " + std::to_string(count) + " entries to DBASE III file: " + AnsiFromUtf8(path_);
        DisplayTotals(message);
    }
    void CloseEmpty() override {
        DiscardDbf3(handle_);
        handle_ = -1;
    }

private:
    std::string path_;
    int16_t handle_ = -1;
    int16_t fieldCount_ = 0;
};

}  // namespace

void RegisterDbfSink() {
    // Each call of the maker gives a new sink with its own handle.
    gResultSinkMakers[kDestDbase] = [] { return std::make_unique<DbfResultSink>(); };
}
