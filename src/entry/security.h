// The security code: the stored code chooses the lock (501 and more: none; 251 to 500:
// a wrong answer gives read-only use; below 251: a wrong answer ends the program).
// Read-only use is the code -1 in memory.
#pragma once

#include <string>
#include <vector>

#include "storage/globals.h"

enum class SecurityResult { FullUse, ReadOnly, Denied };

// The start-up check: asks for the code when the lock asks for it. ReadOnly sets the
// code -1 in memory; Denied has beeped and said "ACCESS DENIED!!!".
SecurityResult CheckSecurityCode();
// Object names of the main window's menus, items and buttons that read-only use disables.
const std::vector<std::string>& ReadOnlyDisabledControls();
// Utilities > Set Security Code: asks for one to three digits and stores them.
bool SetSecurityCode();
