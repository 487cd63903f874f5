// The drive and directory lists of the file dialogs: the drives are the mounted file
// systems; the directory list holds ".." (except at the root) and the subdirectories.
// The label of the directory shown takes the width its dialog gives it, whatever the path.
#pragma once

#include <QLabel>
#include <QString>

class QComboBox;
class QListWidget;

// Fills the drive list; its width does not follow the longest mount point.
void FillDriveList(QComboBox* drives);
// The mounted file system in the list that holds dir ("/" when none does better).
QString DriveOfPath(const QComboBox* drives, const QString& dir);
void FillDirectoryList(QListWidget* list, const QString& path);

// A folder path in one line: a path longer than the label's width loses characters in its
// middle, where an ellipsis stands; the whole path is the label's tooltip. The label asks
// for no width of its own: it takes what the layout gives.
class PathLabel final : public QLabel {
public:
    explicit PathLabel(QWidget* parent);
    void SetPath(const QString& path);
    const QString& Path() const { return path_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ShowPath();
    QString path_;
};
