/*
 * Fills the drive combo box from the ready mounted volumes and the directory list from a path.
 * DriveOfPath picks the drive that holds a path. PathLabel shows a path elided in its middle to
 * the width the layout gives it.
 */
#include "dialogs/qt_dirlists.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFontMetrics>
#include <QListWidget>
#include <QStorageInfo>

void FillDriveList(QComboBox* drives) {
    drives->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    drives->setMinimumContentsLength(12);
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady()) drives->addItem(v.rootPath());
    // "/" is always present, so DriveOfPath's fallback can be selected.
    if (drives->findText("/") < 0) drives->insertItem(0, "/");
}

QString DriveOfPath(const QComboBox* drives, const QString& dir) {
    QString best = "/";
    for (int i = 0; i < drives->count(); ++i) {
        const QString root = drives->itemText(i);
        // A root must end the path or be followed by "/", so "/home" does not match "/home2". For
        // /home/a/b with "/" and "/home", the longer root "/home" wins.
        if ((dir == root || dir.startsWith(root.endsWith('/') ? root : root + '/')) && root.size() > best.size())
            best = root;
    }
    return best;
}

void FillDirectoryList(QListWidget* list, const QString& path) {
    list->clear();
    QDir d(path);
    // The root gets no "..", since there is nothing above it.
    if (!d.isRoot()) list->addItem("..");
    for (const QString& name : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        list->addItem(name);
}

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

void PathLabel::SetPath(const QString& path) {
    path_ = path;
    setToolTip(path);
    ShowPath();
}

QSize PathLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    // Asks for width 0; the Ignored policy lets the layout decide the width.
    return {0, fontMetrics().height() + m.top() + m.bottom()};
}

QSize PathLabel::minimumSizeHint() const { return sizeHint(); }

void PathLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    ShowPath();
}

void PathLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) ShowPath();
}

void PathLabel::ShowPath() {
    // The shortened text is measured again: for some texts the width eliding goes by falls
    // a few pixels short of the width the text is drawn in.
    const QFontMetrics metrics = fontMetrics();
    const int room = contentsRect().width();
    QString shown = metrics.elidedText(path_, Qt::ElideMiddle, room);
    // Narrows the elide width 2 pixels at a time until the drawn text fits, stopping at zero.
    for (int w = room; w > 0 && metrics.horizontalAdvance(shown) > room; w -= 2)
        shown = metrics.elidedText(path_, Qt::ElideMiddle, w);
    setText(shown);
}
