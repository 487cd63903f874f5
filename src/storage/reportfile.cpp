#include "storage/reportfile.h"

#include <cstring>

#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/mbf.h"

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

}  // namespace

bool ReadReportFormat(const Text& name, RptLayout& layout, RptField& header) {
    if (!IsValidCatalogName(name)) return false;
    const std::string path = LayoutPath(name);
    if (!FileExists(path)) return false;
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
    int f = OpenDataFile(LayoutPath(name), kModeRandom, kLayoutRecordBytes);
    if (f <= 0) return false;
    char b[kLayoutRecordBytes * 23];
    for (int i = 0; i < kLayoutSlots; ++i) {
        layout[i].Lines = layout[0].Lines;
        EncodeSlot(layout[i], b + kLayoutRecordBytes * i);
    }
    EncodeSlot(header, b + kLayoutRecordBytes * 22);
    bool ok = FileWrite(f, 0, b, sizeof b);
    return CloseFile(f) && ok;
}
