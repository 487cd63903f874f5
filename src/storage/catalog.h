// Catalog data file NAME.DAT and definition file NAME.SET.
//
// NAME.DAT is a run of slots of RecordLength bytes (the larger of 17 plus the sum of the
// 21 field lengths, and 54). Slot 0 is the header: EntryCount (MBF, 4 bytes), the 21
// field lengths (int16 LE), RecordLength (int16 LE), six zero bytes, and filler. Slot n
// is entry n: Status (MBF), the texts of the used fields in field order, each exactly its
// length and blank-padded, NextEntry, PrevEntry, MemoRecord (MBF each), then zero bytes
// to the end of the slot (at least one).
//
// NAME.SET holds 21 field definitions of 16 bytes (name, 14 bytes in CP437, then the
// int16 type code), the settings block from byte 336 to 735 (see WriteCatalogSettings
// for the byte positions) and the end marker 02 00 00 00 at byte 1072.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "storage/globals.h"

using FieldDefs = std::array<FieldDef, kFieldCount>;

// Where the parts of an entry lie in its record: each used field's offset and length
// (a field the record cannot hold whole is cut, as ReadEntry reads it), then the three
// links. bytes is the record's length as read (at least 16).
struct RecordLayout {
    std::array<int, kFieldCount> offset{};
    std::array<int, kFieldCount> length{};
    int links = 0;
    int bytes = 0;
};
RecordLayout RecordLayoutOf(const CatalogHeader& header);
// Decodes the bytes of one record (layout.bytes of them) into entry.
void DecodeEntry(Entry& entry, const RecordLayout& layout, const char* rec);
// Reads entry number n; answers false (after "Bad RecNum") for a number below 1, or when
// the read failed (told to the user).
bool ReadEntry(Entry& entry, const CatalogHeader& header, int32_t number, int fileNo);
// Appends the record bytes of entry to rec, each used field padded or cut to its length
// (sets entry.Padding to the zero bytes that end the record).
void EncodeEntry(Entry& entry, const CatalogHeader& header, std::vector<char>& rec);
// Writes entry number n, encoded as EncodeEntry does. Answers false when
// nothing was written (a number below 1 or a failed write, told to the user).
bool WriteEntry(Entry& entry, const CatalogHeader& header, int32_t number, int fileNo);
// Writes the 54 header bytes at byte 0.
bool WriteHeader(int fileNo, const CatalogHeader& header);

void LoadCatalogDefinition(const std::string& dir, const Text& name, FieldDefs& defs, CatalogHeader& header);
// basePath: directory, separator and catalog name, no extension.
bool WriteCatalogDefinition(const std::string& basePath, const FieldDefs& defs, CatalogHeader& header);
// Writes the 21 field definitions and the end marker into the definition file at setPath,
// leaving the settings block between them as it is.
bool WriteFieldDefinitions(const std::string& setPath, const FieldDefs& defs);
// The settings block of a new catalog.
CatalogSettings NewCatalogSettings();
void NewCatalogDefinition(const std::string& dir, const Text& name, FieldDefs& defs, CatalogHeader& header);
// The blank layout (fields "Line 1" to "Line 21", plain, no lengths, no entries), in
// memory only.
void BlankCatalogDefinition(FieldDefs& defs, CatalogHeader& header);

// Settings that lie past the end of a short definition file read as a new catalog's.
// Neither touches a file when name is no catalog name ("" while no catalog is open).
void ReadCatalogSettings(const Text& name, CatalogSettings& settings);
bool WriteCatalogSettings(const Text& name, CatalogSettings& settings);
// The same, into the definition file at setPath (a catalog's file or a new copy of it).
bool WriteCatalogSettingsAt(const std::string& setPath, CatalogSettings& settings);

// The Sorted member of the definition file at setPath, read without touching program-wide
// state as ReadCatalogSettings does: true when it is stored and not 0.
bool StoredAsSorted(const std::string& setPath);
// Stores Sorted = 0 in the definition file at setPath, every other byte as it is.
bool WriteUnsortedAt(const std::string& setPath);

bool IsSumType(int type);
bool IsIndexedType(int type);

// Opens a catalog's data file after checking its files; answers the file number, 0 when
// the catalog was not opened. A missing file, or a negative entry count, answers 0
// silently; a damaged or older catalog, a data file shorter than its 54 header bytes and
// a definition file shorter than its 21 field definitions (336 bytes) show the
// "not compatible" form.
int OpenCatalog(const std::string& dir, const Text& name);
void OpenCurrentCatalog();
// Reads a catalog's definition and header from dir with the checks of OpenCatalog, without
// opening it or showing anything; false when OpenCatalog would refuse the catalog.
bool ReadSoundCatalogLayout(const std::string& dir, const Text& name, FieldDefs& defs, CatalogHeader& header);
// Writes gHeader to the file and closes it.
void CloseCatalogFile(int fileNo);

// Shows the "CATALOG NOT COMPATIBLE" window modally; the main window installs the form.
extern std::function<void()> gShowWrongCatalog;

// The current-catalog test: name in dir is gCatalogName in gCatalogDir, the names compared
// in the upper-case fold (files resolve without regard to case) and the directories as
// canonical paths. False while no catalog is current.
bool IsCurrentCatalog(const std::string& dir, const Text& name);

// The name rule for catalogs, reports and output files: 1 to 8 letters and digits.
bool IsValidCatalogName(const Text& name);
// Path of one of the catalog's files: dir, separator, name and extension.
std::string CatalogFilePath(const std::string& dir, const Text& name, const char* ext);
