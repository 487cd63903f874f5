/*
 * Fills the file dialogs' drive combo with the roots of ready mounted volumes and the directory
 * list with sorted subfolder names. It also picks which listed root holds a given path.
 */
#include "mainwindow/qt_dirlists.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QStorageInfo>

void FillDriveList(QComboBox* drives) {
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady()) drives->addItem(v.rootPath());
    // "/" is put first when no volume root is "/", so DriveOfPath's fallback is always an entry in
    // the list.
    if (drives->findText("/") < 0) drives->insertItem(0, "/");
}

QString DriveOfPath(const QComboBox* drives, const QString& dir) {
    QString best = "/";
    for (int i = 0; i < drives->count(); ++i) {
        const QString root = drives->itemText(i);
        // The longest matching root wins. The added '/' stops "/mnt/a" from matching "/mnt/ab".
        // For example, dir "/mnt/data/x" with roots "/" and "/mnt/data" gives "/mnt/data".
        if ((dir == root || dir.startsWith(root.endsWith('/') ? root : root + '/')) && root.size() > best.size())
            best = root;
    }
    return best;
}

void FillDirectoryList(QListWidget* list, const QString& path) {
    list->clear();
    QDir d(path);
    if (!d.isRoot()) list->addItem("..");
    for (const QString& name : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        list->addItem(name);
}
