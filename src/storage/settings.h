// Program settings and paths: the program directory, the INI file ZEL.INI and the shared
// settings file BRANWICK.SET.
//
// BRANWICK.SET, binary: bytes 0-41 are not the program's (kept as they are); 42-81 the
// 40-byte text, 82-83 the value (int16 LE), 84-85 the security code (int16 LE); anything
// after byte 85 is kept as it is.
#pragma once

#include <string>

#include "storage/globals.h"

inline constexpr const char* kIniFileName = "ZEL.INI";
inline constexpr const char* kSharedSettingsFileName = "BRANWICK.SET";

// The program directory: $ZEL_HOME when set; else the executable's directory when it
// is writable; else $XDG_DATA_HOME/zelnora (~/.local/share/zelnora), created if missing.
std::string FindProgramDir();

void InitPaths();
// The catalog named by "CurrentDB" of [Database], in upper case; "" when none is named, the
// name breaks the name rule or its data file is missing. A value with a directory part
// sets gCatalogDir to that directory.
Text ReadCurrentDB();
// Records the current catalog ("" = none) as "CurrentDB" of [Database].
bool SaveCurrentDB(const std::string& value);
int GetSearchMode();
bool SaveSearchMode(int mode);
int GetReportDest();
bool SaveReportDest(int dest);
void LoadSharedSettings();
bool SaveSharedSettings();
void InitCatalogExtensions();
