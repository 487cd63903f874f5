/*
 * Reads an entry's picture from the attachment directory and refuses any image over
 * kMaxPicturePixels. LoadPictureFile adds the error message when the read fails.
 */
#include "mainwindow/qt_picture.h"

#include <QImageReader>

#include "entry/attachments.h"
#include "platform/messages.h"
#include "storage/attachnames.h"

QImage ReadPictureFile(const Text& name) {
    // A name that is not a bare file name is refused before any file is opened.
    if (!IsBareFileName(name)) return {};
    QImageReader reader(QString::fromStdString(AttachmentPath(name)));
    const QSize size = reader.size();
    if (size.isValid() && static_cast<long long>(size.width()) * size.height() > kMaxPicturePixels) return {};
    // A format that does not tell its size first is held to the same bound while decoding.
    reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024)) + 1);
    QImage image;
    if (!reader.read(&image)) return {};
    // The size is checked again after decoding, because the header check is skipped when the
    // format gives no size.
    if (static_cast<long long>(image.width()) * image.height() > kMaxPicturePixels) return {};
    return image;
}

QImage LoadPictureFile(const Text& name) {
    QImage image = ReadPictureFile(name);
    if (image.isNull()) MsgBox(PictureLoadError(name));
    return image;
}
