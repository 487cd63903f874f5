#include "platform/qt_messages.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/qt_text.h"

namespace {

// A zero-width space: an invisible place where a line may break.
constexpr QChar kBreakHint(0x200B);

// The widest run a message may hold without a place to break: a box caps its width near
// the screen's, and a longer run (a long folder path) would be cut at the box's edge.
int LongestUnbrokenRun(const QScreen* screen) {
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    return std::min(screenWidth / 3, 400);
}

// Adds break hints to the runs without blanks that are wider than widest, where fm draws
// them: after each slash or backslash, and after each character of a part between them
// that is still too wide. Other text stays as it is.
QString WithBreakHints(const QString& text, const QFontMetrics& fm, int widest) {
    QString out;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace()) ++end;
        const QString run = text.mid(start, end - start);
        if (fm.horizontalAdvance(run) <= widest) {
            out += run;
        } else {
            QString part;
            auto flush = [&](bool separated) {
                if (fm.horizontalAdvance(part) > widest) {
                    for (qsizetype i = 0; i < part.size(); ++i) out += part.mid(i, 1) + kBreakHint;
                    if (!separated) out.chop(1);
                } else {
                    out += part;
                    if (separated) out += kBreakHint;
                }
                part.clear();
            };
            for (const QChar c : run) {
                part += c;
                if (c == u'/' || c == u'\\') flush(true);
            }
            flush(false);
        }
        while (end < text.size() && text[end].isSpace()) out += text[end++];
        start = end;
    }
    return out;
}

// Text copied from the box (Ctrl+C, or the selection) comes without the break hints.
void CopyWithoutBreakHints(QMessageBox& box, const QString& hinted) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto clean = [clipboard, hinted](QClipboard::Mode mode) {
        const QString copied = clipboard->text(mode);
        if (copied.contains(kBreakHint) && hinted.contains(copied))
            clipboard->setText(QString(copied).remove(kBreakHint), mode);
    };
    QObject::connect(clipboard, &QClipboard::dataChanged, &box, [clean] { clean(QClipboard::Clipboard); });
    QObject::connect(clipboard, &QClipboard::selectionChanged, &box, [clean] { clean(QClipboard::Selection); });
}

}  // namespace

MsgAnswer QtMessages::Show(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon) {
    // A box over a disabled window (a long command disables the main window) would be
    // disabled with it and could not be answered.
    QWidget* over = QApplication::activeWindow();
    QMessageBox box(over && over->isEnabled() ? over : nullptr);
    // A bare CR breaks the line as CR LF does; tabs are kept (the totals line up by them).
    QString shown = ToQt(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    // The whole text shows within the screen: overlong runs get places to break.
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
    const QString hinted =
        WithBreakHints(shown, label ? label->fontMetrics() : box.fontMetrics(), LongestUnbrokenRun(screen));
    if (hinted != shown) {
        box.setText(hinted);
        CopyWithoutBreakHints(box, hinted);
    }
    box.setWindowTitle(ToQt(title));
    switch (icon) {
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        MsgAnswer answer;
    };
    std::vector<Choice> choices;
    switch (buttons) {
    case MsgButtons::OK: choices = {{QMessageBox::Ok, MsgAnswer::OK}}; break;
    case MsgButtons::OKCancel: choices = {{QMessageBox::Ok, MsgAnswer::OK}, {QMessageBox::Cancel, MsgAnswer::Cancel}}; break;
    case MsgButtons::AbortRetryIgnore:
        choices = {{QMessageBox::Abort, MsgAnswer::Abort}, {QMessageBox::Retry, MsgAnswer::Retry}, {QMessageBox::Ignore, MsgAnswer::Ignore}};
        break;
    case MsgButtons::YesNoCancel:
        choices = {{QMessageBox::Yes, MsgAnswer::Yes}, {QMessageBox::No, MsgAnswer::No}, {QMessageBox::Cancel, MsgAnswer::Cancel}};
        break;
    case MsgButtons::YesNo: choices = {{QMessageBox::Yes, MsgAnswer::Yes}, {QMessageBox::No, MsgAnswer::No}}; break;
    case MsgButtons::RetryCancel: choices = {{QMessageBox::Retry, MsgAnswer::Retry}, {QMessageBox::Cancel, MsgAnswer::Cancel}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const Choice& c : choices) set |= c.button;
    box.setStandardButtons(set);
    box.setDefaultButton(choices.front().button);
    box.setEscapeButton(choices.size() == 1 ? choices.front().button : QMessageBox::NoButton);
    if (choices.size() > 1) {
        for (const Choice& c : choices)
            if (c.answer == MsgAnswer::Cancel || c.answer == MsgAnswer::No) box.setEscapeButton(c.button);
    }
    int result = box.exec();
    for (const Choice& c : choices)
        if (result == c.button) return c.answer;
    return DefaultAnswer(buttons);
}

void QtMessages::Beep() { QApplication::beep(); }

void QtMessages::PumpEvents() {
    // While a long loop runs, input reaches only a modal window (the gauge and its
    // Cancel); the rest waits until the loop ends, so no second command starts inside it.
    if (QApplication::activeModalWidget())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    else
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
