#include "storage/reportfile.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/mbf.h"
#include "storage/replacefiles.h"

namespace {

void DecodeSlot(const char* b, RptField& r) {
    std::memcpy(r.Reserved1.data(), b, 2);
    r.Width = GetInt16(b + 2);
    r.Row = GetInt16(b + 4);
    r.Col = GetInt16(b + 6);
    r.Lines = GetInt16(b + 8);
    std::memcpy(r.Reserved2.data(), b + 10, 2);
}

void EncodeSlot(const RptField& r, char* b) {
    std::memcpy(b, r.Reserved1.data(), 2);
    PutInt16(b + 2, r.Width);
    PutInt16(b + 4, r.Row);
    PutInt16(b + 6, r.Col);
    PutInt16(b + 8, r.Lines);
    std::memcpy(b + 10, r.Reserved2.data(), 2);
}

// A slot the report output can place: 1 to 21 lines per entry, a row within them, a
// column and a width within a line of the printed page.
bool SlotIsValid(const RptField& r) {
    return r.Lines >= 1 && r.Lines <= 21 && r.Row >= 0 && r.Row <= 21 && r.Col >= 0 && r.Col <= 255 &&
           r.Width >= 0 && r.Width <= 255;
}

std::string LayoutPath(const Text& name) { return CatalogFilePath(gProgramDir, name, ".FMT"); }

// Writes a new file beside target through fill (given the new file's number, open for
// sequential output), syncs it and renames it over target. On any failure the new file
// is removed and target is as it was.
bool WriteBesideAndReplace(const std::string& target, const std::function<bool(int)>& fill) {
    const std::string temp = CreateTempBeside(target);
    if (temp.empty()) return false;
    int f = OpenDataFile(temp, kModeOutput, 0);
    if (f <= 0) {
        ::unlink(temp.c_str());
        return false;
    }
    bool ok = fill(f) && FileSync(f);
    ok = CloseFile(f) && ok;
    if (ok && ReplaceFile(temp, target)) return true;
    ::unlink(temp.c_str());
    return false;
}

}  // namespace

std::string ReportFormatPath(const Text& name) {
    if (!IsValidCatalogName(name)) return "";
    return ResolvePath(LayoutPath(name));
}

bool ReportFormatExists(const Text& name) { return IsValidCatalogName(name) && FileExists(LayoutPath(name)); }

bool ReadReportFormat(const Text& name, RptLayout& layout, RptField& header) {
    if (!ReportFormatExists(name)) return false;
    const std::string path = ReportFormatPath(name);
    int f = OpenDataFile(path, kModeRandom, kLayoutRecordBytes);
    if (f <= 0) return false;
    if (FileLength(f) <= 0) {
        CloseFile(f);
        return false;
    }
    char b[kLayoutRecordBytes * 23];
    if (!FileRead(f, 0, b, sizeof b)) {
        CloseFile(f);
        return false;
    }
    CloseFile(f);
    // The caller's layout changes only when every slot is valid.
    RptLayout read;
    for (int i = 0; i < kLayoutSlots; ++i) {
        DecodeSlot(b + kLayoutRecordBytes * i, read[i]);
        if (!SlotIsValid(read[i])) return false;
    }
    layout = read;
    DecodeSlot(b + kLayoutRecordBytes * 22, header);
    return true;
}

bool WriteReportFormat(const Text& name, RptLayout& layout, const RptField& header) {
    if (!IsValidCatalogName(name)) return false;
    char b[kLayoutRecordBytes * 23];
    for (int i = 0; i < kLayoutSlots; ++i) {
        layout[i].Lines = layout[0].Lines;
        EncodeSlot(layout[i], b + kLayoutRecordBytes * i);
    }
    EncodeSlot(header, b + kLayoutRecordBytes * 22);
    return WriteBesideAndReplace(ReportFormatPath(name), [&](int f) { return FileWrite(f, 0, b, sizeof b); });
}

bool CopyReportFormat(const Text& from, const Text& to) {
    if (!ReportFormatExists(from) || !IsValidCatalogName(to)) return false;
    int in = OpenDataFile(ReportFormatPath(from), kModeInput, 0);
    if (in <= 0) return false;
    const int64_t length = FileLength(in);
    // Copied in pieces, so that a huge file placed there by other means needs no more
    // memory than a small one.
    std::vector<char> piece(64 * 1024);
    bool ok = WriteBesideAndReplace(ReportFormatPath(to), [&](int out) {
        for (int64_t pos = 0; pos < length; pos += static_cast<int64_t>(piece.size())) {
            const size_t n = static_cast<size_t>(std::min<int64_t>(length - pos, static_cast<int64_t>(piece.size())));
            if (!FileRead(in, pos, piece.data(), n) || !FileWrite(out, pos, piece.data(), n)) return false;
        }
        return true;
    });
    CloseFile(in);
    return ok;
}

bool RenameReportFormat(const Text& from, const Text& to) {
    if (!ReportFormatExists(from) || !IsValidCatalogName(to)) return false;
    return ReplaceFile(ReportFormatPath(from), LayoutPath(to));
}

bool DeleteReportFormat(const Text& name) {
    if (!ReportFormatExists(name)) return false;
    return RemoveFile(ReportFormatPath(name));
}
