// Change Format: gives an existing catalog a new field layout. Names and key or sum
// markers change in place; when a field length changes, every entry is rebuilt in the new
// layout into new files that replace the old ones together.
#pragma once

#include "storage/catalog.h"

// True when any of the 21 field lengths differs.
bool FieldLengthsDiffer(const CatalogHeader& oldHeader, const CatalogHeader& newHeader);

// Applies the edited layout (defs and header, as the layout editor leaves them in
// gWorkFieldDefs and gWorkHeader) to catalog name in dir. The open catalog (isCurrent) is
// closed first and opened again at the end, also after a failure. Without a length change
// the definitions and the header are written in place. With one, the user is told, then a
// definition file (the old one's bytes with the new definitions) and a data file (the new
// header and entries 1 to the count, each field's text cut or padded to its new length,
// status and links kept) are written beside the old files and replace them together; a
// failure is told and leaves the old catalog. A definition or data file that cannot be
// opened is told by the open alone and nothing is changed. Answers true when the layout
// was applied.
bool ChangeCatalogFormat(const std::string& dir, const Text& name, const FieldDefs& defs, CatalogHeader& header,
                         bool isCurrent);
