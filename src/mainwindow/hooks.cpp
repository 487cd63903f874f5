#include "mainwindow/hooks.h"

bool StartupSecurityCheck() { return true; }

void ExecuteKeyMacro(int) {}

bool FindSoundName(const Text&, Text&) { return false; }

bool FindPictureName(const Text&, Text&) { return false; }

void EndPrintDocument() {}
