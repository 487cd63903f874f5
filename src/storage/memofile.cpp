#include "storage/memofile.h"

#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/text1252.h"

Text ReadMemo() {
    if (gEntry.MemoRecord < 1 || !IsValidCatalogName(gCatalogName)) return "";
    int f = OpenDataFile(CatalogFilePath(gCatalogDir, gCatalogName, ".MEM"), kModeRandom, kMemoBytes);
    if (f <= 0) return "";
    Text t(kMemoBytes, '\0');
    bool ok = FileRead(f, static_cast<int64_t>(gEntry.MemoRecord - 1) * kMemoBytes, t.data(), t.size());
    CloseFile(f);
    if (!ok) return "";
    // A record past the end of the file reads as zero bytes: no text.
    size_t nul = t.find('\0');
    if (nul != Text::npos) t.resize(nul);
    return RTrim(t);
}
