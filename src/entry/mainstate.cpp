/*
 * Defines the shared main-window variables; CloseHeldIndex resets the handle, so a second call
 * does nothing.
 */
#include "entry/mainstate.h"

#include "storage/fieldindex.h"

int mSearchIndex = -1;
Text mPlayingSound;

void CloseHeldIndex() {
    if (mSearchIndex > -1) {
        CloseIndexFile(mSearchIndex);
        mSearchIndex = -1;
    }
}
