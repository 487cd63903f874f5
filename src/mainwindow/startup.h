// The program's start-up sequence (run by the main window before it is first shown) and
// its shutdown. The window takes part through StartupHost; everything else happens here.
#pragma once

#include <string>

// The message of a report layout that cannot be read at start-up.
std::string MissingReportMessage(const std::string& reportName);

class StartupHost {
public:
    virtual ~StartupHost() = default;
    virtual void SetCaption() = 0;
    virtual void ShowPlaceholderPictures() = 0;
    virtual void ResetSearchIndex() = 0;       // mSearchIndex := -1
    virtual void ResetSpeedMenus() = 0;
    virtual void CenterWindow() = 0;
    virtual void SetPanel(const char* key, const std::string& text) = 0;
    virtual void InitMetrics() = 0;
    virtual void EndProgram() = 0;              // the security check refused the user
    virtual void ShowSplash() = 0;              // modal; returns when it has closed
    virtual void CreateFieldRows(bool readOnly) = 0;
    virtual void DisableCatalogCommands() = 0;
    virtual void FitScreenToCatalog() = 0;
    virtual void EraseScreen() = 0;             // an empty screen for a new entry
    virtual void ShowPrevious() = 0;            // the last entry, in read-only use
};

// Runs the start-up. Answers false when the program must end (nothing is open then).
bool RunStartup(StartupHost& host);

// Shutdown: ends the print job, closes the sound device, and with a catalog open writes
// its header and settings and closes its data file.
void ShutdownProgram();
