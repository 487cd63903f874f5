/*
 * Draws each of the program's small pictures into a new pixmap at run time, so no image file is
 * read. Most start from Blank, a pixmap filled with the light grey #C0C0C0, so they sit on the
 * grey windows without a seam. The program icon starts transparent instead, and the splash picture
 * is covered whole by its gradient. Each function paints with its own QPainter, with antialiasing
 * on, and returns the pixmap; the functions share no state.
 */
#include "dialogs/qt_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kLightGrey(0xC0, 0xC0, 0xC0);

QPixmap Blank(int w, int h, const QColor& fill) {
    // A new pixmap's contents are undefined, so every picture that is not painted over completely
    // starts from this fill.
    QPixmap p(w, h);
    p.fill(fill);
    return p;
}

}  // namespace

QPixmap KeyMarkerPicture() {
    QPixmap p = Blank(16, 16, kLightGrey);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x60, 0x50, 0x00), 1));
    g.setBrush(QColor(0xFF, 0xD8, 0x00));
    g.drawEllipse(QRectF(1, 4, 7, 7));                 // the bow
    // Coordinates ending in .5 put 1-pixel antialiased lines on pixel centres, so the edges stay
    // sharp instead of spreading over two pixels.
    g.drawRect(QRectF(7.5, 6.5, 7, 2));                // the shank
    g.drawRect(QRectF(11.5, 8.5, 1.5, 2.5));           // the bit
    g.drawRect(QRectF(13.5, 8.5, 1.5, 3));
    g.setBrush(kLightGrey);
    // Filled with the background grey, this small circle reads as a hole through the bow.
    g.drawEllipse(QRectF(3, 6, 3, 3));                 // the hole of the bow
    return p;
}

QPixmap SumMarkerPicture() {
    QPixmap p = Blank(16, 14, kLightGrey);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QPainterPath sigma;
    sigma.moveTo(13, 3);
    sigma.lineTo(13, 1);
    sigma.lineTo(3, 1);
    sigma.lineTo(8, 7);
    sigma.lineTo(3, 13);
    sigma.lineTo(13, 13);
    sigma.lineTo(13, 11);
    // The 2-pixel pen has flat caps and mitred joins, so the sigma's ends and corners come out
    // square and pointed.
    g.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    g.drawPath(sigma);
    return p;
}

QPixmap PlaceholderPicture() { return Blank(64, 48, kLightGrey); }

QPixmap SoundCardPicture() {
    QPixmap p = Blank(64, 48, kLightGrey);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x80, 0x60, 0x00), 1));
    g.setBrush(QColor(0xFF, 0xE6, 0x40));
    g.drawRoundedRect(QRectF(2.5, 2.5, 59, 43), 5, 5);
    // Five staff lines and a clef drawn as one curl over them.
    g.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
    for (int i = 0; i < 5; ++i) g.drawLine(8, 14 + i * 5, 56, 14 + i * 5);
    QPainterPath clef;
    clef.moveTo(30, 42);
    clef.cubicTo(26, 42, 26, 36, 30, 36);
    clef.lineTo(32, 8);
    clef.cubicTo(40, 14, 24, 24, 26, 30);
    clef.cubicTo(28, 38, 40, 34, 38, 27);
    clef.cubicTo(36, 22, 27, 24, 30, 30);
    g.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.setBrush(Qt::NoBrush);
    g.drawPath(clef);
    // The dot at the foot of the curl is filled, unlike the open path above it.
    g.setBrush(Qt::black);
    g.drawEllipse(QPointF(29.5, 41), 2.2, 2.2);
    return p;
}

QPixmap ProgramIconPicture() {
    QPixmap p(32, 32);
    // Transparent, so the icon takes the colour of whatever it stands on.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // A card-index box with three cards.
    g.setPen(QPen(QColor(0x20, 0x30, 0x60), 1));
    g.setBrush(QColor(0xF4, 0xF0, 0xE0));
    g.drawRect(QRectF(6.5, 3.5, 20, 14));
    g.setBrush(QColor(0xFF, 0xF8, 0xC0));
    g.drawRect(QRectF(4.5, 7.5, 22, 14));
    g.setBrush(QColor(0x3A, 0x6E, 0xB8));
    g.drawRect(QRectF(2.5, 15.5, 27, 14));
    g.setPen(QPen(Qt::white, 2));
    g.drawLine(QPointF(11, 22.5), QPointF(21, 22.5));
    return p;
}

QPixmap SplashPicture() {
    QPixmap p(640, 480);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor(0x14, 0x2A, 0x5C));
    sky.setColorAt(1, QColor(0x3A, 0x6E, 0xB8));
    g.fillRect(p.rect(), sky);
    // A fan of index cards.
    for (int i = 0; i < 5; ++i) {
        g.save();
        // Each card turns about (320, 330): i = 0 to 4 gives -24, -12, 0, 12 and 24 degrees. save
        // and restore keep each turn from adding to the next.
        g.translate(320, 330);
        g.rotate(-24 + i * 12);
        g.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
        g.setBrush(i % 2 ? QColor(0xFF, 0xF8, 0xC0) : QColor(0xF4, 0xF0, 0xE0));
        g.drawRoundedRect(QRectF(-70, -190, 140, 100), 6, 6);
        g.setPen(QPen(QColor(0x9A, 0x9A, 0xB0), 1));
        for (int l = 0; l < 4; ++l) g.drawLine(QPointF(-58, -165 + l * 18), QPointF(58, -165 + l * 18));
        g.restore();
    }
    QFont title("DejaVu Sans");
    title.setStyleHint(QFont::SansSerif);
    title.setPixelSize(64);
    title.setBold(true);
    g.setFont(title);
    g.setPen(QColor(0xFF, 0xD8, 0x00));
    g.drawText(QRect(0, 300, 640, 80), Qt::AlignCenter, "ZELNORA");
    QFont sub = title;
    sub.setPixelSize(20);
    sub.setBold(false);
    g.setFont(sub);
    g.setPen(Qt::white);
    g.drawText(QRect(0, 380, 640, 30), Qt::AlignCenter, "Catalogs of everything you collect");
    sub.setPixelSize(13);
    g.setFont(sub);
    // The 630-pixel box leaves a 10-pixel margin at the right edge.
    g.drawText(QRect(0, 440, 630, 30), Qt::AlignRight | Qt::AlignVCenter, "Version 3.15a");
    return p;
}
