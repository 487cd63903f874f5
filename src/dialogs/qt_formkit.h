// Dialog routines shared by every window: twips to pixels, the program's font and light
// grey, centring, the sunken frame painted around text boxes, read-only boxes, list tab
// stops, the wide text caret, the buttons and the keys that press them, and the input
// rules of one-line boxes (Windows-1252 only, pasted text kept on one line).
#pragma once

#include <QPalette>
#include <QProxyStyle>
#include <QValidator>
#include <functional>
#include <vector>

#include "entry/screenlayout.h"

class QEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QPushButton;
class QToolButton;
class QWidget;

// Twips per pixel of the primary screen (1440 / logical dots per inch).
TwipScale ScreenTwipScale();
int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);

// The windows' font: a common sans-serif, 8.25 points, bold.
QFont ProgramFont();

// Gives the whole application one grey for disabled text (labels, buttons, options, menu
// items, text boxes), in every window and menu: it reads at 3 to 1 or more on each
// background it stands on (the light grey, the dialogs' grey, white menus and boxes) and
// stays dimmer than enabled text. The default disabled grey all but vanishes on them.
// The main window sets it when it is made.
void UseProgramColours();

// Makes the access keys (Alt + the underlined letter) of every button, option and check box
// of the application act at once, as a click does. Qt's own way shows the button pressed
// and clicks it about 100 ms later; keys typed meanwhile went to the window of the button,
// one that OK or Cancel was closing, and a next access key could act first. A button whose
// letter several share only takes the focus, as before. The main window sets it when it is
// made.
void ClickOnAccessKeys();

// Gives w the program's light grey (#C0C0C0: the main window, its field boxes, the
// about box) as its background role (Window for a window or label, Base for a text box).
void UseLightGrey(QWidget* w, QPalette::ColorRole background);

// Moves the window to the middle of the screen.
void CenterForm(QWidget* form);
// Sizes a window that a layout lays out: at least its design size in twips and never less
// than its layout needs, so that no control is squeezed below its least size whatever the
// size of the screen (Qt makes a new window no wider or higher than two thirds of it).
void SizeToLayout(QWidget* form, int widthTwips, int heightTwips);
// Paints the sunken frame around ctl (a child of the widget painted on) with painter; the
// box's own background fills the frame up to its lines, so that the box stands whole in it.
void Draw3DFrame(QPainter& painter, const QWidget* ctl);
void SetReadOnly(QLineEdit* box);
// For the key filters of text boxes: true, after a beep, when event is a key press typing a
// character that passes refuses. passes sees Windows-1252 codes (8 = backspace); other
// characters are refused. Keys that type nothing (movement keys, and chords such as
// Ctrl+V, whose pasted text the box's paste rules and validator check) are never refused.
bool RefusedKey(const QEvent* event, const std::function<bool(int key)>& passes);
// A dialog's push button with that objectName and caption. Enter presses the button that
// has the focus; with the focus anywhere else, a dialog's Enter presses its default button
// (setDefault), when it has one, and nothing when it has none. The button with the focus
// wears the default button's frame, which the default button gives up meanwhile.
QPushButton* DialogButton(QWidget* parent, const char* name, const char* caption);
// A small button showing an arrow, with that objectName; a click or Tab gives it the
// focus, and Enter presses it, too, while it has the focus.
QToolButton* DialogArrowButton(QWidget* parent, const char* name, Qt::ArrowType arrow);
// A dialog's label with that objectName and text.
QLabel* DialogLabel(QWidget* parent, const char* name, const char* text);
// Tab stops (dialog units) for the items of a list box: each tab in an item's text moves
// the rest of the text to the next stop.
void SetListTabStops(QListWidget* list, const std::vector<int>& stops);
// Where the text after a tab to stop (dialog units) begins in a list with SetListTabStops:
// pixels from the list's left edge, so that a heading can stand over that column.
int ListTabStopX(const QListWidget* list, int stop);

// A style whose text caret is 4 pixels wide and whose password character is "*".
class WideCaretStyle final : public QProxyStyle {
public:
    WideCaretStyle();
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};
QStyle* SharedWideCaretStyle();

// Keeps text pasted or dropped into box on one line: each line break (CR LF, CR or LF) and
// each tab becomes one blank before the box's length and character checks see the text.
void KeepOnOneLine(QLineEdit* box);
// Makes box a box for digits only (at most maxDigits of them when maxDigits is above 0):
// text pasted or dropped into it gives the one number it holds, the blanks, tabs and line
// breaks around it dropped (PastedDigits); any other text, and a number the box cannot
// take whole (too many digits for it), is refused with a beep, as the form's key filter
// (RefusedKey) refuses a typed key.
void TakeDigitsOnly(QLineEdit* box, int maxDigits = 0);

// The input rules of a one-line box: accepts text whose characters Windows-1252 holds and
// that passes an extra test on its Windows-1252 bytes (none: everything passes). Made with
// its box as parent, it keeps pasted and dropped text on one line (KeepOnOneLine) and holds
// it to the same rules. Line breaks and tabs set into the box as text (stored bytes) stay
// as they are until the user changes the text; then they become blanks as well, so that
// the box holds what it shows. Only text comes in: a change that would bring in any other
// control character (below U+0020, DEL, U+0080 to U+009F), whether typed, set by an input
// method, pasted or dropped, is refused whole; those set into the box as text stay.
class AnsiValidator final : public QValidator {
public:
    explicit AnsiValidator(QObject* parent, std::function<bool(const std::string&)> test = {});
    State validate(QString& input, int& pos) const override;

private:
    std::function<bool(const std::string&)> test_;
    QString held_;  // the box's text before the change being validated
};
