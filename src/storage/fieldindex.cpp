#include "storage/fieldindex.h"

#include <cstdio>
#include <filesystem>

#include "platform/messages.h"
#include "storage/fileio.h"
#include "storage/ndx.h"
#include "storage/text1252.h"

namespace {
Text KeyOf(const Entry& e, int field) {
    Text t = e.Field[field];
    if (gHeader.FieldLength[field] > 24 && t.size() > 24) t.resize(24);
    return RTrim(t);
}
}  // namespace

bool OpenIndexFile(const std::string& path, int& handle, int mode) {
    int r = OpenNDX(handle, path, mode);
    if (r == kNdxOk) return true;
    if (r == kNdxMissing && OpenNDX(handle, path, 2) == kNdxOk) return true;
    handle = -1;
    MsgBox("The index file " + FileNamePart(path) + " could not be opened.", MsgButtons::OK,
           MsgIcon::Exclamation, "ERROR OPENING INDEX FILE");
    return false;
}

void AddIndexKey(int handle, const Text& key, int32_t entry, int32_t order) {
    if (AddKey(handle, key, entry, order < 0 ? 0 : order) != kNdxOk) MsgBox("Error adding Key to Index");
}

void DeleteIndexKey(int handle, const Text& key, int32_t entry) { DeleteKey(handle, RTrim(key), entry); }

int32_t FindIndexKey(int handle, const Text& key) {
    int32_t n = 0;
    if (GetKey(handle, RTrim(key), n) == kNdxNoKey) return 0;
    return n;
}

int32_t FirstIndexKey(int handle) {
    int32_t n = 0;
    if (GetFirst(handle, n) != kNdxOk) {
        MsgBox("Error Getting Key");
        return -1;
    }
    return n;
}

int32_t NextIndexKey(int handle) {
    int32_t n = 0;
    if (GetNext(handle, n) == kNdxNoKey) return 0;
    return n;
}

int32_t PrevIndexKey(int handle) {
    int32_t n = 0;
    if (GetPrev(handle, n) == kNdxNoKey) return 0;
    return n;
}

void CloseIndexFile(int handle) {
    if (CloseNDX(handle) != kNdxOk) MsgBox("Error Closing Index File");
}

std::string IndexFileName(int field, const Text& catalogName) {
    Text n = catalogName.substr(0, 6);
    while (n.size() < 6) n += 'X';
    char num[8];
    std::snprintf(num, sizeof num, "%02d", field);
    return n + num + ".WDX";
}

int OpenFieldIndex(int field, const Text& catalogName, int mode) {
    int h = -1;
    if (!OpenIndexFile(JoinPath(gCatalogDir, IndexFileName(field, catalogName)), h, mode)) return -1;
    return h;
}

void OpenAllIndexes(IndexSlotList& slots) {
    gIndexCount = 0;
    for (int f = 0; f < kFieldCount; ++f) {
        if (!IsIndexedType(gFieldDefs[f].Type)) continue;
        ++gIndexCount;
        slots[gIndexCount] = {f, OpenFieldIndex(f, gCatalogName, 0)};
    }
}

bool OpenAllIndexesFor(IndexSlotList& slots, const FieldDefs& defs) {
    bool answer = false;
    gIndexCount = 0;
    for (int f = 0; f < kFieldCount; ++f) {
        if (!IsIndexedType(defs[f].Type)) continue;
        answer = true;
        ++gIndexCount;
        slots[gIndexCount] = {f, OpenFieldIndex(f, gCatalogName, 2)};
        if (slots[gIndexCount].Handle < 0) return false;
    }
    return answer;
}

void CloseAllIndexes(IndexSlotList& slots) {
    for (int i = 1; i <= gIndexCount; ++i) CloseIndexFile(slots[i].Handle);
}

void AddEntryKeys(IndexSlotList& slots, const Entry& entry, int32_t number) {
    for (int i = 1; i <= gIndexCount; ++i) AddIndexKey(slots[i].Handle, KeyOf(entry, slots[i].FieldNo), number, 0);
}

void DeleteEntryKeys(IndexSlotList& slots, const Entry& entry, int32_t number) {
    for (int i = 1; i <= gIndexCount; ++i) DeleteIndexKey(slots[i].Handle, KeyOf(entry, slots[i].FieldNo), number);
}

void DeleteIndexFile(int field, const Text& catalogName) {
    std::error_code ec;
    std::filesystem::remove(JoinPath(gCatalogDir, IndexFileName(field, catalogName)), ec);
}

void DeleteAllIndexFiles() {
    for (int f = 0; f < kFieldCount; ++f)
        if (IsIndexedType(gFieldDefs[f].Type)) DeleteIndexFile(f, gCatalogName);
}
