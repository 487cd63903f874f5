// Routines that the start-up, the entry screen and the shutdown call, defined by the
// modules of the commands they belong to: the security check and the attachments and
// macros of src/entry, and the printer's end of document in src/reports.
#pragma once

#include "storage/globals.h"

// The security-code check of the start-up, after the shared settings are loaded. Answers
// false when the program must end; may switch the program to read-only use
// (gSharedSettings.SecurityCode = -1).
bool StartupSecurityCheck();

// Plays the keyboard macro bound to Alt + the key (letter and digit key codes are their
// upper-case characters); answers whether a macro was sent (entry/macros.h).
bool ExecuteKeyMacro(int keyCode);

// The sound or picture file name held in the text of the entry's 21st field; false when
// the text names none.
bool FindSoundName(const Text& field20, Text& name);
bool FindPictureName(const Text& field20, Text& name);

// Ends the printer's current document (called at shutdown); a document that cannot be
// finished is told ("Printer Error.").
void EndPrintDocument();
