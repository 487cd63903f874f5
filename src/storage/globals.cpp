/*
 * Defines every program-wide variable declared in globals.h, plus the lookup texts for navigation
 * modes and report destinations, the record length rule, and ResetGlobals, which puts every
 * variable back to its start value. As static objects the variables already start zeroed or empty
 * before ResetGlobals is ever called. ResetGlobals names each variable by hand, so a variable
 * added here needs its own line there, or it keeps its old value across a reset.
 */
#include "storage/globals.h"

int gMaxCharPixels, gCharWidth, gLineHeight, gMaxCharWidth, gDialogBaseUnit, gRowHeight;

std::string gProgramDir, gCatalogDir, gIniPath;
std::array<std::string, 5> gExt;
int gReportDest, gPaperOption, gSearchMode;
SharedSettings gSharedSettings;

Text gCatalogName;
int gDataFile;
CatalogHeader gHeader;
std::array<FieldDef, kFieldCount> gFieldDefs;
CatalogSettings gSettings;
Text gReportName;
RptLayout gActiveLayout;
RptField gActiveLayoutHeader;
std::array<Text, 30> gMacro;
std::array<int, 26> gLetterSlot;
std::array<int, 10> gDigitSlot;

CatalogHeader gWorkHeader;
std::array<FieldDef, kFieldCount> gWorkFieldDefs;
RptLayout gWorkLayout;
RptField gWorkLayoutHeader;

Entry gEntry;
int32_t gCurrentEntry;
int gNavMode, gKeyField;
Text gAlphaKey;
int gIndexCount;

bool gCaseSensitive;
Text gSearchText, gReplaceText;
int gReplaceField;
bool gReplaceAll;
int32_t gReplaceStart;
int gCriteriaMode;
int32_t gRangeStart, gRangeEnd;
std::array<CriteriaLine, kFieldCount> gStartPoint, gEndPoint, gSearchCriteria;
int gStartPointCount, gEndPointCount, gSearchCriteriaCount;
std::array<int32_t, 2001> gQVEntryNos;

std::array<int, kFieldCount> gSortKeys;
int gSortLevelCount;
Text gCopySource, gCopyDest;
std::array<int, kFieldCount> gCopyMap;
std::string gChosenFile;

std::array<SumTotal, kFieldCount> gTotals;
std::string gPrinterFontName;
int gPrinterFontSize;
bool gPrinterFontBold, gPrinterFontItalic, gPrinterFontUnderline;
std::array<Text, 22> gPrintLines;
Text gLastTopLine;
int gAsciiFile, gLineCount;
bool gTopOfPage;
int gPageNo;

bool gDialogCancelled;
int gGaugeStep;
bool gGaugeShown;
int32_t gGaugeCount;
bool gGaugeCancel;
bool gSoundReady;

// The table is ordered like the NavMode values. Mode 3 gives "Alpha Search", and a negative mode
// or one above 7 gives "" instead of reading outside the table.
const char* NavModeText(int mode) {
    static const char* const texts[] = {"Edit", "Make Entries", "Seq Search", "Alpha Search",
                                        "Global Search", "Seq List", "Alpha List", "Find Deleted"};
    return (mode >= 0 && mode <= 7) ? texts[mode] : "";
}

// The table follows the ReportDest values. For example, dest 4 gives "DBASE III", and anything
// outside 0..4 gives "".
const char* ReportDestText(int dest) {
    static const char* const texts[] = {"MAIN WINDOW", "PRINTER", "QUICK VIEW", "ASCII FILE",
                                        "DBASE III"};
    return (dest >= 0 && dest <= 4) ? texts[dest] : "";
}

// Unused fields have length 0 and add nothing. With lengths 10 and 20 and the rest 0, the sum is
// 30, and 47 is below 54, so the answer is 54. Lengths totalling 60 give 77.
int RecordLengthFor(const std::array<int16_t, kFieldCount>& lengths) {
    int sum = 0;
    for (int16_t l : lengths) sum += l;
    return sum + 17 > kHeaderBytes ? sum + 17 : kHeaderBytes;
}

// Only memory changes here: gDataFile and gAsciiFile are set to 0 without any call on the file
// routines.
void ResetGlobals() {
    gMaxCharPixels = gCharWidth = gLineHeight = gMaxCharWidth = gDialogBaseUnit = gRowHeight = 0;
    gProgramDir.clear(); gCatalogDir.clear(); gIniPath.clear();
    // Empties all five extension items, item 0 included, so the paths must be set up again after a
    // reset.
    gExt = {};
    gReportDest = gPaperOption = gSearchMode = 0;
    gSharedSettings = {};

    gCatalogName.clear();
    gDataFile = 0;
    gHeader = {};
    gFieldDefs = {};
    gSettings = {};
    gReportName.clear();
    gActiveLayout = {};
    gActiveLayoutHeader = {};
    gMacro = {};
    gLetterSlot = {};
    gDigitSlot = {};

    gWorkHeader = {};
    gWorkFieldDefs = {};
    gWorkLayout = {};
    gWorkLayoutHeader = {};

    gEntry = {};
    gCurrentEntry = 0;
    gNavMode = gKeyField = 0;
    gAlphaKey.clear();
    gIndexCount = 0;

    gCaseSensitive = false;
    gSearchText.clear(); gReplaceText.clear();
    gReplaceField = 0;
    gReplaceAll = false;
    gReplaceStart = 0;
    gCriteriaMode = 0;
    gRangeStart = gRangeEnd = 0;
    // Assigning {} rebuilds each criteria line from its member defaults, so every FieldNo becomes
    // 0 and every Text becomes empty.
    gStartPoint = {}; gEndPoint = {}; gSearchCriteria = {};
    gStartPointCount = gEndPointCount = gSearchCriteriaCount = 0;
    gQVEntryNos = {};

    gSortKeys = {};
    gSortLevelCount = 0;
    gCopySource.clear(); gCopyDest.clear();
    gCopyMap = {};
    gChosenFile.clear();

    gTotals = {};
    gPrinterFontName.clear();
    gPrinterFontSize = 0;
    gPrinterFontBold = gPrinterFontItalic = gPrinterFontUnderline = false;
    gPrintLines = {};
    gLastTopLine.clear();
    gAsciiFile = gLineCount = 0;
    gTopOfPage = false;
    gPageNo = 0;

    gDialogCancelled = false;
    gGaugeStep = 0;
    gGaugeShown = false;
    gGaugeCount = 0;
    gGaugeCancel = false;
    gSoundReady = false;
}
