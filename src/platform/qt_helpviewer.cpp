#include "platform/qt_helpviewer.h"

#include <QDesktopServices>
#include <QUrl>

bool QtHelpViewer::ShowContents(const std::string& path) {
    // A local file URL: the path is never read as a command or a web address.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}
