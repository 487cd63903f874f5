#include "mainwindow/hooks.h"

void EndPrintDocument() {}
