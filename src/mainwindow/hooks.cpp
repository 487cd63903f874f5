#include "mainwindow/hooks.h"

void EndPrintDocument() {}

void ImportDbf3(const std::string&, const Text&, const std::string&) {}
