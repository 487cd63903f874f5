// Brings the program's main window to the front, found among the top-level windows by
// the title rule of FindAppWindow.
#pragma once

// False when no shown window carries the program's title.
bool RaiseAppWindow();
