/*
 * Runs the program's start-up and its shutdown. The first phase resets the search and print state,
 * reads paths, the report destination and shared settings, and runs the security check, which can
 * end the program before anything is opened. From the splash on, each step is wrapped so that an
 * exception skips only that step. A report layout, macros and screen fitting follow only when a
 * catalog opened.
 */
#include "mainwindow/startup.h"

#include <exception>

#include "entry/attachments.h"
#include "entry/hooks.h"
#include "platform/hourglass.h"
#include "platform/messages.h"
#include "platform/sounddevice.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/macrofile.h"
#include "storage/reportfile.h"
#include "storage/settings.h"

std::string MissingReportMessage(const std::string& reportName) {
    return "Report " + reportName + " is missing or invalid. No report selected.";
}

namespace {

// From the splash window on, a step that fails is skipped and the start-up goes on.
template <class Step>
void Skippable(Step step) {
    // Only std::exception is swallowed here; any other thrown type still propagates.
    try {
        step();
    } catch (const std::exception&) {
    }
}

void LoadReportLayout() {
    if (gReportName.empty()) return;
    if (ReadReportFormat(gReportName, gActiveLayout, gActiveLayoutHeader)) return;
    Beep();
    // The hourglass is turned off first so the message box shows the normal pointer.
    HourglassOff();
    MsgBox(MissingReportMessage(gReportName), MsgButtons::OK, MsgIcon::Exclamation);
    // Clearing the name leaves no report selected for the rest of the run.
    gReportName.clear();
}

void LoadMacros() {
    if (FileExists(CatalogFilePath(gCatalogDir, gCatalogName, ".MCR"))) ReadMacros();
}

}  // namespace

bool RunStartup(StartupHost& host) {
    host.SetCaption();
    host.ShowPlaceholderPictures();
    gStartPointCount = 0;
    gEndPointCount = 0;
    gSearchCriteriaCount = 0;
    gPaperOption = kPaperContinuous;
    host.ResetSearchIndex();
    host.ResetSpeedMenus();
    host.CenterWindow();
    InitPaths();
    gReportDest = GetReportDest();
    host.SetPanel("RptDest", ReportDestText(gReportDest));
    host.InitMetrics();
    InitCatalogExtensions();
    LoadSharedSettings();
    if (!StartupSecurityCheck()) {
        host.EndProgram();
        return false;
    }
    const bool readOnly = IsReadOnlyUse();
    gSoundReady = SoundDevice().Open();
    gSearchMode = GetSearchMode();

    Skippable([&] { host.ShowSplash(); });
    Skippable([] { HourglassOn(); });
    Skippable([&] { host.CreateFieldRows(readOnly); });
    Skippable([] { OpenCurrentCatalog(); });
    // An empty gCatalogName after OpenCurrentCatalog means no catalog is open.
    if (gCatalogName.empty()) {
        Skippable([&] { host.DisableCatalogCommands(); });
        Skippable([&] { host.SetPanel("Sorted", ""); });
    } else {
        Skippable([] { LoadReportLayout(); });
        Skippable([] { LoadMacros(); });
        Skippable([&] { host.FitScreenToCatalog(); });
        Skippable([&] { host.SetPanel("Sorted", gSettings.Sorted == 1 ? "SORTED" : "UNSORTED"); });
    }
    Skippable([&] { host.SetPanel("CatName", gCatalogName); });
    Skippable([&] { host.EraseScreen(); });
    // In read-only use the screen moves on from the erased entry to the previous one.
    if (readOnly) Skippable([&] { host.ShowPrevious(); });
    Skippable([] { HourglassOff(); });
    Skippable([] { DoEvents(); });
    return true;
}

void ShutdownProgram() {
    EndPrintDocument();
    CloseSound();
    SoundDevice().Close();
    // Without an open catalog, or with gDataFile at 0 or below, only printing and sound are ended.
    // Resetting gDataFile to 0 makes a second call skip the file work.
    if (gCatalogName.empty() || gDataFile <= 0) return;
    CloseCatalogFile(gDataFile);
    gDataFile = 0;
    WriteCatalogSettings(gCatalogName, gSettings);
}
