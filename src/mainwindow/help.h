// Help > Contents: the program's help file, shown by the desktop's viewer.
#pragma once

#include <string>

// The help file looked for: ZELHELP.HLP in the program directory.
std::string HelpFilePath();
// Hands the help file to the viewer; when the file is missing or no viewer takes it, one
// message says that help is not available and names the file.
void ShowHelpContents();
