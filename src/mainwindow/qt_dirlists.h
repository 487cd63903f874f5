// The drive and directory lists of the file dialogs: the drives are the mounted file
// systems; the directory list holds ".." (except at the root) and the subdirectories.
#pragma once

#include <QString>

class QComboBox;
class QListWidget;

void FillDriveList(QComboBox* drives);
// The mounted file system in the list that holds dir ("/" when none does better).
QString DriveOfPath(const QComboBox* drives, const QString& dir);
void FillDirectoryList(QListWidget* list, const QString& path);
