// Change Format: gives an existing catalog a new field layout. Names and key or sum
// markers change in place; when a field length changes, every entry is rebuilt in the new
// layout into new files that replace the old ones together. Either way every key field's
// index stays in step with the entries.
#pragma once

#include "storage/catalog.h"

// True when any of the 21 field lengths differs.
bool FieldLengthsDiffer(const CatalogHeader& oldHeader, const CatalogHeader& newHeader);

// Applies the edited layout (defs and header, as the layout editor leaves them in
// gWorkFieldDefs and gWorkHeader) to catalog name in dir. A catalog that OpenCatalog would
// refuse is refused as CatalogUsable tells it, and nothing is written. The open catalog
// (isCurrent) is closed first and opened again at the end, also after a failure (the
// caller gives it up when that open fails: gDataFile is then 0). Without a
// length change the definitions and the header are written in place, unless a field has
// become a key field: then a new definition file and that field's new index, built from
// the entries, are written beside the old files and replace them together. With a length
// change the user is told, then a definition file (the old one's bytes with the new
// definitions), a data file (the new header and entries 1 to the count, each field's text
// cut or padded to its new length, status and links kept) and every key field's index
// built from it are written beside the old files and replace them together. A failure is
// told and leaves the old catalog. Answers true when the layout was applied.
bool ChangeCatalogFormat(const std::string& dir, const Text& name, const FieldDefs& defs, CatalogHeader& header,
                         bool isCurrent);
