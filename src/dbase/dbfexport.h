// Export of catalog entries to a new dBase III file: one character field per used catalog
// field (length not 0, in field order), named from the catalog field's name, as long as
// the field; one record per entry output, the texts as stored (padded to the field's
// length). The file is written beside the target under a temporary name that no chooser
// lists and renamed over the target when it is closed whole, so a failed or killed export
// leaves the old file, or none.
#pragma once

#include <cstdint>
#include <string>

#include "storage/globals.h"

// The text of the last dBase III error message ("Error N", CR LF, the code's message).
extern Text gDbfErrorText;
// The record number the last successful WriteDbf3Record got: the records of the export.
extern int32_t gDbfLastRecord;
// The name given at the last export prompt (without directory and extension).
extern Text mDbfFileName;

// Puts the text of a dBase III status code into gDbfErrorText and shows it, followed by
// the tail and the path of the file (as the file system spells it; shown in Windows-1252),
// in a message box with an exclamation icon.
void ShowDbfError(int16_t status, const std::string& tail, const std::string& path = {});

// Asks for the export file's name (letters and digits, preset to the catalog's name) and,
// when the file exists, whether to overwrite it. "" when cancelled or declined.
void AskExportDbfName(Text& fileName);
// The export file's path for a name given at the prompt: in the program directory, an
// existing file of that name in other letter case keeping its name.
std::string ExportDbfPath(const Text& fileName);
// A catalog field name as a dBase field name: trailing blanks removed, at most 10
// characters, A-Z and 0-9 kept, a-z upper-cased, everything else "_".
void MakeDbfFieldName(Text& name);
// Creates the export file from the open catalog's layout; handle -1 after a failure, told
// to the user once.
void CreateExportDbf(const std::string& fileName, int16_t& handle, int16_t& fieldCount);
// Appends the entry and adds its sum fields to gTotals. False after a failure (told once):
// from the first failure on, the export writes and tells nothing more.
bool WriteDbf3Record(const Entry& entry, int16_t handle, int16_t fieldCount);
// Closes a dBase file. An export's file is put in place of its target; after a failed
// export nothing is put in place and nothing more is told. False on a failure.
bool CloseDbf3(int16_t handle);
// Closes the export file and throws it away (a run that found nothing).
void DiscardDbf3(int16_t handle);

// Registers the maker of the dBase III destination (4) of search and list results.
void RegisterDbfSink();
