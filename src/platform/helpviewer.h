// The help viewer seam: hands the program's help file to the desktop's viewer.
#pragma once

#include <string>

class HelpViewerSeam {
public:
    virtual ~HelpViewerSeam() = default;
    // Opens the viewer on the contents of the file at path; false when the desktop has no
    // program that shows it.
    virtual bool ShowContents(const std::string& path) = 0;
};

HelpViewerSeam& HelpViewer();
// Installs a seam (not owned); nullptr goes back to one that does nothing.
void InstallHelpViewer(HelpViewerSeam* seam);
