// The help viewer on Qt: the desktop's handler for the file (QDesktopServices).
#pragma once

#include "platform/helpviewer.h"

class QtHelpViewer final : public HelpViewerSeam {
public:
    bool ShowContents(const std::string& path) override;
};
