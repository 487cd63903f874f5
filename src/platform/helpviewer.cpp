#include "platform/helpviewer.h"

namespace {

class NoHelpViewer final : public HelpViewerSeam {
public:
    void ShowContents(const std::string&) override {}
};

NoHelpViewer gNoHelpViewer;
HelpViewerSeam* gHelpViewer = &gNoHelpViewer;

}  // namespace

HelpViewerSeam& HelpViewer() { return *gHelpViewer; }

void InstallHelpViewer(HelpViewerSeam* seam) { gHelpViewer = seam ? seam : &gNoHelpViewer; }
