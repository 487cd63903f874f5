#include "platform/qt_messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/qt_text.h"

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
