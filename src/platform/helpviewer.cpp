/*
 * Keeps the installed help viewer seam. The default declines every file, so ShowHelpContents
 * reports that help is unavailable until a real viewer is installed.
 */
#include "platform/helpviewer.h"

namespace {

class NoHelpViewer final : public HelpViewerSeam {
public:
    bool ShowContents(const std::string&) override { return false; }
};

NoHelpViewer gNoHelpViewer;
HelpViewerSeam* gHelpViewer = &gNoHelpViewer;

}  // namespace

HelpViewerSeam& HelpViewer() { return *gHelpViewer; }

void InstallHelpViewer(HelpViewerSeam* seam) { gHelpViewer = seam ? seam : &gNoHelpViewer; }
