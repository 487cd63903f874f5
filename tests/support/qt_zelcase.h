// Fresh program-wide state for one QtTest case: globals reset, a scratch program
// directory (also $ZEL_HOME, so the start-up finds it), and a scripted message seam.
#pragma once

#include <memory>
#include <string>

#include "mainwindow/frmZELMain.h"
#include "platform/scripted_messages.h"
#include "support/testkit.h"

class QtZelCase {
public:
    QtZelCase();
    ~QtZelCase();
    TempDir dir;
    ScriptedMessages msgs;
};

// Holds a QtZelCase for the QtTest init()/cleanup() pair.
class QtZelCaseHolder {
public:
    void Start() { current_ = std::make_unique<QtZelCase>(); }
    void Stop() { current_.reset(); }
    QtZelCase* operator->() { return current_.get(); }

private:
    std::unique_ptr<QtZelCase> current_;
};

// Runs the main window's start-up without the splash delay and shows it active;
// nullptr when the start-up ended the program or the window did not become active.
std::unique_ptr<frmZELMain> StartMainWindow();

// What of the state without a catalog the main window does not show; "" when it shows all
// of it: the Edit and View menus with all their items, ReIndex, Sort, Eliminate Deleted and
// the eight buttons off, no field row shown, and the panels "Entry", "CatName", "Deleted",
// "Sorted" and "SearchMode" blank.
std::string NoCatalogStateMissing(const frmZELMain& w);
