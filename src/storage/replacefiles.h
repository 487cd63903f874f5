// Replacing several files of a catalog together, so that a crash leaves the old files or
// the new ones, never a mix.
//
// The new files are written beside their targets under fresh temporary names
// (TARGET.~XXXXXX, created empty; a leftover is never reused). ReplaceFilesTogether syncs
// them, then writes the intent file TARGET.~intent beside the first target (written under
// a temporary name, synced and renamed, so it is there whole or not at all): one line
// "TEMP<TAB>TARGET" per file, bare names in the same directory, then the line "end". That
// rename is the commit point. Then each temporary is renamed over its target, the
// directory is synced and the intent file removed.
//
// Opening a catalog first calls FinishInterruptedReplace: an intent file left for one of
// the catalog's files is carried out (the renames not yet made are made), and temporaries
// of the catalog's files that no intent names are removed.
#pragma once

#include <string>
#include <vector>

#include "storage/globals.h"

struct FileSwap {
    std::string temp;    // the new file, beside target
    std::string target;  // the file it replaces (need not exist yet)
};

// Creates a fresh empty file beside target (same directory, name TARGET.~XXXXXX) with the
// target's permissions when it exists. Answers its path, or "" after telling the user.
std::string CreateTempBeside(const std::string& targetPath);

// Puts every temporary in place of its target, all together (see above). Index files among
// the targets are let go of by the index engine first. Answers false after telling the
// user; when it fails before the commit point the temporaries are removed and every target
// is as it was; after it, the next FinishInterruptedReplace completes the replacement.
bool ReplaceFilesTogether(const std::vector<FileSwap>& swaps);

// Removes the temporaries of an abandoned replacement.
void DiscardTemps(const std::vector<FileSwap>& swaps);

// Completes or discards what an interrupted replacement left for the catalog's files
// (NAME.DAT, .SET, .MCR, .MEM and its index files) in dir.
void FinishInterruptedReplace(const std::string& dir, const Text& catalogName);
