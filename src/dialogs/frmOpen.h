// The file chooser: a file name pattern, the files of the current directory that match
// it, the directories, a list of file types that the caller fills, and the drives (the
// mounted file systems). The chosen file's full path is left in gChosenFile.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class PathLabel;

class frmOpen final : public QDialog {
    Q_OBJECT
public:
    explicit frmOpen(QWidget* parent = nullptr);
    QLabel* Label1;
    QLineEdit* txtSearchSpec;
    QListWidget* filList;
    QLabel* Label5;
    PathLabel* txtPath;
    QListWidget* dirList;
    QLabel* Label2;
    QComboBox* cbListType;
    QLabel* Label3;
    QComboBox* drvList;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // The directory shown (the directory list's path).
    QString Path() const { return path_; }
    // Changes the directory; false (nothing changes) when it cannot be listed.
    bool SetPath(const QString& dir);

    void Form_Load();
    void drvList_Change();
    void dirList_Change();
    void txtSearchSpec_Change();
    void filList_DblClick();
    void btnOK_Click();
    void btnCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void FillDirectories();
    void FillFiles();
    QString DriveOf(const QString& dir) const;
    QString path_;
};
