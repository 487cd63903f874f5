// Program-wide state: the record types, constant sets and variables that every
// window and routine of the program shares. Everything starts zero; start-up and
// the commands give the variables their real values. ResetGlobals() puts the whole
// set back to that state (tests use it between cases).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "storage/sumtotal.h"

// A catalog text: Windows-1252 bytes, one byte per character.
using Text = std::string;

inline constexpr int kFieldCount = 21;          // fields 0 to 20
inline constexpr int kMaxFieldNo = 20;
inline constexpr int kHeaderBytes = 54;         // slot 0 of a data file, and the smallest record
inline constexpr int kMaxEntryNumber = 16777216; // largest whole number a Single holds exactly
inline constexpr int kMaxStoredFieldLength = 254;
inline constexpr int kFieldNameLength = 14;

// ---------------------------------------------------------------------------
// Record types
// ---------------------------------------------------------------------------

// Record 0 of a catalog's data file.
struct CatalogHeader {
    int32_t EntryCount = 0;                 // entries are numbered 1 to EntryCount
    std::array<int16_t, kFieldCount> FieldLength{};  // 0 = field not used
    int16_t RecordLength = 0;               // max(17 + sum of FieldLength, 54)
    std::array<char, 6> Reserved{};         // written as zero bytes
};

// One field definition (records 1 to 21 of the definition file).
struct FieldDef {
    Text Name;        // label, 14 characters padded with spaces
    int16_t Type = 0; // field type code
};

// One catalog entry.
struct Entry {
    int32_t Status = 0;                      // 5 active, 9 deleted, 0 blank slot
    std::array<Text, kFieldCount> Field;     // used fields hold exactly FieldLength bytes
    int32_t NextEntry = 0;                   // sorted chain
    int32_t PrevEntry = 0;
    int32_t MemoRecord = 0;                  // 0 = no memo
    Text Padding;                            // zero bytes filling the record, set by WriteEntry
};

// Per-catalog settings, kept in the definition file from byte 336.
struct CatalogSettings {
    Text ReportName;
    int16_t ReportSelected = 0;  // 2 = a report layout is selected
    int16_t DashedLine = 0;
    int16_t ColumnHeadings = 0;
    int16_t PageLength = 0;      // 4 to 500
    int32_t Sorted = 0;          // 1 = entries chained in sorted order
    int32_t FirstSorted = 0;
    int32_t LastSorted = 0;
    int16_t TopMargin = 0;
    int16_t QVColWidth = 0;      // 3 to 64
    int16_t LockTopLine = 0;     // 0, 1 or 2
    int16_t QVMaxLines = 0;      // at most 2000
    int16_t IgnoreCase = 0;      // kept in step with gCaseSensitive
    int16_t Spare1 = 0;
    int16_t Spare2 = 0;
    int16_t PageNumbers = 0;     // 2 = page numbers printed
};

// The program-wide record of the shared settings file.
struct SharedSettings {
    std::array<char, 40> Text{};  // carried unchanged
    int16_t Value = 0;            // carried unchanged
    int16_t SecurityCode = 0;     // -1 in memory = read-only use, never saved
};

// One open field index.
struct IndexSlot {
    int FieldNo = 0;
    int Handle = -1;  // -1 = the open failed
};
// Routines that open the indexes of all key fields use items 1 to 21.
using IndexSlotList = std::array<IndexSlot, kFieldCount + 1>;

// One line of a criteria list.
struct CriteriaLine {
    int FieldNo = 0;
    std::string Text;  // Windows-1252 bytes
};

// One slot of a report layout (one 12-byte record of a layout file).
struct RptField {
    std::array<char, 2> Reserved1{};
    int16_t Width = 0;
    int16_t Row = 0;
    int16_t Col = 0;
    int16_t Lines = 0;   // 1 to 21
    std::array<char, 2> Reserved2{};
    friend bool operator==(const RptField&, const RptField&) = default;
};
inline constexpr int kLayoutSlots = 22;  // slots 0..20 are fields, 21 the entry number
using RptLayout = std::array<RptField, kLayoutSlots>;

// ---------------------------------------------------------------------------
// Constant sets
// ---------------------------------------------------------------------------

// Field type codes.
enum FieldType : int16_t { kPlainField = 2, kKeyField = 3, kSumField = 4, kKeySumField = 5 };

// Entry status values.
enum EntryStatus : int32_t { kBlankSlot = 0, kActiveEntry = 5, kDeletedEntry = 9 };

// Navigation modes (gNavMode).
enum NavMode : int {
    kNavEdit = 0, kNavMakeEntries = 1, kNavSeqSearch = 2, kNavAlphaSearch = 3,
    kNavGlobalSearch = 4, kNavSeqList = 5, kNavAlphaList = 6, kNavFindDeleted = 7
};
const char* NavModeText(int mode);  // "" for a mode outside 0..7

// Report destinations (gReportDest).
enum ReportDest : int {
    kDestMainWindow = 0, kDestPrinter = 1, kDestQuickView = 2, kDestAscii = 3, kDestDbase = 4
};
const char* ReportDestText(int dest);  // "" for a value outside 0..4

// Paper options (gPaperOption).
enum PaperOption : int { kPaperContinuous = 0, kPaperSingleSheets = 1, kPaperLabels = 2 };

// Search orders (gSearchMode).
enum SearchOrder : int { kSearchAlpha = 0, kSearchSequential = 1 };

// Criteria list selector (gCriteriaMode).
enum CriteriaMode : int { kCriteriaStart = 0, kCriteriaEnd = 1, kCriteriaSearch = 2 };

// File modes of OpenDataFile.
enum FileMode : int { kModeOutput = 1, kModeInput = 2, kModeAppend = 3, kModeRandom = 4, kModeBinary = 5 };

// ---------------------------------------------------------------------------
// Program-wide variables
// ---------------------------------------------------------------------------

// Text metrics of the main window's font (twips unless said otherwise).
extern int gMaxCharPixels;
extern int gCharWidth;
extern int gLineHeight;
extern int gMaxCharWidth;
extern int gDialogBaseUnit;
extern int gRowHeight;

// Paths and program settings. Every path in memory, gChosenFile among them, holds the
// file system's bytes (UTF-8), not Windows-1252 like catalog texts: it is handed to the
// file routines as it stands and converted (AnsiFromUtf8) only where it is shown.
extern std::string gProgramDir;    // no closing separator
extern std::string gCatalogDir;
extern std::string gIniPath;
extern std::array<std::string, 5> gExt;  // items 1 to 4: ".DAT", ".SET", ".MCR", ".MEM"
extern int gReportDest;
extern int gPaperOption;
extern int gSearchMode;
extern SharedSettings gSharedSettings;

// The open catalog.
extern Text gCatalogName;          // "" = no catalog open
extern int gDataFile;              // file number of the open data file, 0 = none
extern CatalogHeader gHeader;
extern std::array<FieldDef, kFieldCount> gFieldDefs;
extern CatalogSettings gSettings;
extern Text gReportName;           // "" = none
extern RptLayout gActiveLayout;
extern RptField gActiveLayoutHeader;
extern std::array<Text, 30> gMacro;
extern std::array<int, 26> gLetterSlot;
extern std::array<int, 10> gDigitSlot;

// Working copies edited by dialogs.
extern CatalogHeader gWorkHeader;
extern std::array<FieldDef, kFieldCount> gWorkFieldDefs;
extern RptLayout gWorkLayout;
extern RptField gWorkLayoutHeader;

// The entry on the screen and navigation.
extern Entry gEntry;
extern int32_t gCurrentEntry;      // EntryCount + 1 while a new entry is made
extern int gNavMode;
extern int gKeyField;
extern Text gAlphaKey;
extern int gIndexCount;

// Search, list and replace parameters.
extern bool gCaseSensitive;
extern Text gSearchText;
extern Text gReplaceText;
extern int gReplaceField;
extern bool gReplaceAll;
extern int32_t gReplaceStart;
extern int gCriteriaMode;
extern int32_t gRangeStart;
extern int32_t gRangeEnd;
extern std::array<CriteriaLine, kFieldCount> gStartPoint;
extern int gStartPointCount;
extern std::array<CriteriaLine, kFieldCount> gEndPoint;
extern int gEndPointCount;
extern std::array<CriteriaLine, kFieldCount> gSearchCriteria;
extern int gSearchCriteriaCount;
extern std::array<int32_t, 2001> gQVEntryNos;  // items 1 to 2000

// Maintenance parameters.
extern std::array<int, kFieldCount> gSortKeys;
extern int gSortLevelCount;
extern Text gCopySource;
extern Text gCopyDest;
extern std::array<int, kFieldCount> gCopyMap;
extern std::string gChosenFile;  // the file chooser's full path (file system bytes, see gProgramDir)

// Output and print state.
extern std::array<SumTotal, kFieldCount> gTotals;
extern std::string gPrinterFontName;
extern int gPrinterFontSize;
extern bool gPrinterFontBold;
extern bool gPrinterFontItalic;
extern bool gPrinterFontUnderline;
extern std::array<Text, 22> gPrintLines;         // items 1 to 21
extern Text gLastTopLine;
extern int gAsciiFile;
extern int gLineCount;
extern bool gTopOfPage;
extern int gPageNo;

// Dialog protocol, progress gauge and other state.
extern bool gDialogCancelled;
extern int gGaugeStep;
extern bool gGaugeShown;
extern int32_t gGaugeCount;
extern bool gGaugeCancel;
extern bool gSoundReady;

// Read-only use: the security code -1 in memory. Every routine that writes catalog data,
// memos, macros or settings refuses in read-only use.
inline bool IsReadOnlyUse() { return gSharedSettings.SecurityCode == -1; }

// Puts every variable above back to its start value (zero, empty, False).
void ResetGlobals();

// Record length rule: the larger of 17 plus the sum of the field lengths, and 54.
int RecordLengthFor(const std::array<int16_t, kFieldCount>& lengths);
