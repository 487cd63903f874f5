// Small catalogs for tests, written through the storage routines.
#pragma once

#include <string>
#include <vector>

#include "storage/globals.h"

struct FieldSpec {
    std::string name;
    int length = 0;
    int type = kPlainField;
};

// Writes catalog NAME into dir: definition, settings (reportName "" = none) and the
// entries (each a list of field texts from field 0; status active unless given).
void MakeTestCatalog(const std::string& dir, const std::string& name, const std::vector<FieldSpec>& fields,
                     const std::vector<std::vector<std::string>>& entries, const std::string& reportName = "");
// Writes a ZEL.INI into dir with the given lines (CR LF endings).
void WriteIni(const std::string& dir, const std::vector<std::string>& lines);
// From now on (until DisarmFaults) the open catalog cannot be opened again once a command
// has let go of its data file: every open of that file (named after gCatalogName) while
// gDataFile is 0 fails as on a disk that cannot be read (EIO); other opens go through,
// those of other open faults too. With onceRenamed, only the opens after the command has
// renamed a file fail (those after it put its new files in place), so that a command that
// reads the catalog itself meanwhile still can.
void FailReopenOfOpenCatalog(bool onceRenamed = false);
