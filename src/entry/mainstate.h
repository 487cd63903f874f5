// Variables of the main window that the entry commands, the attachments and the
// searches share.
#pragma once

#include "storage/globals.h"

// Handle of the key field index held open by an alphabetical search or list shown in the
// main window; -1 = none.
extern int mSearchIndex;
// Name of the sound file being played; empty when none.
extern Text mPlayingSound;

// Closes the held key index, if any.
void CloseHeldIndex();
