#include "dialogs/qt_formkit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcutEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <algorithm>

#include "dialogs/promptkeys.h"
#include "platform/messages.h"
#include "platform/qt_text.h"

TwipScale ScreenTwipScale() {
    TwipScale s;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        if (screen->logicalDotsPerInchX() > 0) s.x = 1440.0 / screen->logicalDotsPerInchX();
        if (screen->logicalDotsPerInchY() > 0) s.y = 1440.0 / screen->logicalDotsPerInchY();
    }
    return s;
}

int TwipsToPixelsX(int twips) { return PixelsX(twips, ScreenTwipScale()); }

int TwipsToPixelsY(int twips) { return PixelsY(twips, ScreenTwipScale()); }

QFont ProgramFont() {
    QFont f("DejaVu Sans");
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(8.25);
    f.setBold(true);
    return f;
}

void UseProgramColours() {
    // About 3.4 to 1 on the light grey, 5.6 on the dialogs' grey, 6.3 on white.
    const QColor disabledText(0x60, 0x60, 0x60);
    QPalette pal = QApplication::palette();
    for (QPalette::ColorRole text : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        pal.setColor(QPalette::Disabled, text, disabledText);
    QApplication::setPalette(pal);  // also over the menus' and other classes' own palettes
}

namespace {

class AccessKeyClicks final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut) return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || static_cast<QShortcutEvent*>(event)->isAmbiguous()) return false;
        // An option or check box takes the focus with its click, as with Qt's own way.
        if (button->isCheckable() && (button->focusPolicy() & Qt::ClickFocus)) button->setFocus(Qt::ShortcutFocusReason);
        button->click();
        return true;
    }
};

}  // namespace

void ClickOnAccessKeys() {
    static AccessKeyClicks* filter = nullptr;
    if (filter) return;
    filter = new AccessKeyClicks(qApp);
    qApp->installEventFilter(filter);
}

void UseLightGrey(QWidget* w, QPalette::ColorRole background) {
    QPalette pal = w->palette();
    pal.setColor(background, QColor(0xC0, 0xC0, 0xC0));
    w->setPalette(pal);
}

void CenterForm(QWidget* form) {
    QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect r = screen->geometry();
    QSize size = form->frameGeometry().size();
    form->move(r.x() + (r.width() - size.width()) / 2, r.y() + (r.height() - size.height()) / 2);
}

void SizeToLayout(QWidget* form, int widthTwips, int heightTwips) {
    QSize least(TwipsToPixelsX(widthTwips), TwipsToPixelsY(heightTwips));
    if (QLayout* layout = form->layout()) least = least.expandedTo(layout->totalMinimumSize());
    form->setMinimumSize(least);
    form->adjustSize();
}

void Draw3DFrame(QPainter& painter, const QWidget* ctl) {
    QRect g = ctl->geometry();
    const std::array<FrameLine, 4> lines = SunkenFrameLines(g.x(), g.y(), g.width(), g.height(), 1, 1);
    // The lines stand a few pixels left and right of the box: the box's background fills
    // that gap, which would otherwise show the window's as a strip cut out of the box.
    const QRect inside(QPoint(lines[2].x1 + 1, lines[0].y1 + 1), QPoint(lines[3].x1 - 1, lines[1].y1 - 1));
    painter.fillRect(inside, ctl->palette().color(ctl->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base));
    for (const FrameLine& l : lines) {
        painter.setPen(QPen(l.dark ? Qt::black : Qt::white, 1));
        painter.drawLine(l.x1, l.y1, l.x2, l.y2);
    }
}

void SetReadOnly(QLineEdit* box) { box->setReadOnly(true); }

bool RefusedKey(const QEvent* event, const std::function<bool(int key)>& passes) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* e = static_cast<const QKeyEvent*>(event);
    int key = -1;  // the character code typed; -1 for keys that type nothing
    if (e->key() == Qt::Key_Backspace) {
        key = 8;
    } else if (!(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        const QString t = e->text();
        if (t.size() == 1 && t[0].unicode() >= 0x20 && t[0].unicode() != 0x7F) {
            const Text b = FromQt(t);
            key = b.size() == 1 && FitsAnsi(t) ? static_cast<unsigned char>(b[0]) : 0x100;
        }
    }
    if (key < 0 || (key < 0x100 && passes(key))) return false;
    Beep();
    return true;
}

namespace {

// Where an item's text begins, from the left of its cell.
constexpr int kItemTextInset = 2;

// A stop in dialog units as pixels: a unit is a quarter of the average character width of
// the list's font.
int TabStopPixels(const QListWidget* list, int stop) {
    return stop * QFontMetrics(list->font()).averageCharWidth() / 4;
}

class TabStopDelegate final : public QStyledItemDelegate {
public:
    TabStopDelegate(QObject* parent, std::vector<int> stopsPx) : QStyledItemDelegate(parent), stops_(std::move(stopsPx)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        painter->save();
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QStringList parts = text.split('\t');
        int x = opt.rect.x() + kItemTextInset;
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                int stop = i - 1 < static_cast<int>(stops_.size())
                               ? opt.rect.x() + kItemTextInset + stops_[static_cast<size_t>(i - 1)]
                               : x + 8;
                x = std::max(x, stop);
            }
            painter->drawText(QRect(x, opt.rect.y(), opt.rect.right() - x, opt.rect.height()),
                              Qt::AlignVCenter | Qt::AlignLeft, parts[i]);
            x += opt.fontMetrics.horizontalAdvance(parts[i]);
        }
        painter->restore();
    }

private:
    std::vector<int> stops_;
};

}  // namespace

void SetListTabStops(QListWidget* list, const std::vector<int>& stops) {
    std::vector<int> px;
    for (int s : stops) px.push_back(TabStopPixels(list, s));
    list->setItemDelegate(new TabStopDelegate(list, std::move(px)));
}

int ListTabStopX(const QListWidget* list, int stop) {
    // The items' cells begin at the left of the list's contents (inside its frame).
    return list->contentsRect().left() + kItemTextInset + TabStopPixels(list, stop);
}

WideCaretStyle::WideCaretStyle() : QProxyStyle() {}

int WideCaretStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_TextCursorWidth) return 4;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int WideCaretStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returnData) const {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QStyle* SharedWideCaretStyle() {
    static WideCaretStyle* style = [] {
        auto* s = new WideCaretStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

namespace {

// Watches a one-line box for the ways text gets into it from outside (the paste keys, the
// middle button, the box's menu, a drop) and inserts such text as the box's rule wants it:
// on one line, its line breaks and tabs as blanks; or, in a box for digits, the number it
// holds with the blanks, tabs and line breaks around it dropped, and nothing, with a beep,
// when it holds anything else or a number the box cannot take whole where it goes. Text
// the rule leaves as it is is left to the box.
class PasteFilter final : public QObject {
public:
    enum class Rule { OneLine, Digits };

    explicit PasteFilter(QLineEdit* box) : QObject(box), box_(box) { box->installEventFilter(this); }

    void SetRule(Rule rule) { rule_ = rule; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != box_) return false;
        // The type comes first: a box being destroyed still sends events of other kinds.
        switch (event->type()) {
        case QEvent::KeyPress: return !box_->isReadOnly() && PasteKey(static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonRelease: return !box_->isReadOnly() && MiddleClick(static_cast<QMouseEvent*>(event));
        case QEvent::ContextMenu: return !box_->isReadOnly() && ContextMenu(static_cast<QContextMenuEvent*>(event));
        case QEvent::Drop: return !box_->isReadOnly() && Drop(static_cast<QDropEvent*>(event));
        default: return false;
        }
    }

private:
    // What the box's rule makes of text from outside.
    enum class Outcome { AsItIs, Changed, Refused };
    Outcome Shape(const QString& text, QString& shaped) const {
        if (rule_ == Rule::Digits) {
            if (text.isEmpty()) return Outcome::AsItIs;
            const std::optional<QString> digits = PastedDigits(text);
            if (!digits) return Outcome::Refused;
            // Inserted here even when unchanged, so that a number the box refuses beeps.
            shaped = *digits;
            return Outcome::Changed;
        }
        if (!HasBreaksOrTabs(text)) return Outcome::AsItIs;
        shaped = OneLineText(text);
        return Outcome::Changed;
    }

    // A box for digits takes a number only whole: the text it would hold with the number
    // put in at at, over replaced characters, is within its length and passes its
    // validator (a number cut short, or left out, would be another number).
    bool TakesWhole(qsizetype at, qsizetype replaced, const QString& shaped) const {
        if (rule_ != Rule::Digits) return true;
        QString result = box_->text();
        result.replace(at, replaced, shaped);
        if (result.size() > box_->maxLength()) return false;
        int pos = static_cast<int>(at + shaped.size());
        const QValidator* validator = box_->validator();
        return !validator || validator->validate(result, pos) != QValidator::Invalid;
    }

    // Pastes the clipboard's (or the selection's) text as the rule wants it, or beeps when
    // the rule refuses it; false, doing nothing, when the rule leaves the text as it is, so
    // that the box pastes it its own way.
    bool PasteShaped(QClipboard::Mode mode) {
        QString shaped;
        switch (Shape(QGuiApplication::clipboard()->text(mode), shaped)) {
        case Outcome::AsItIs: return false;
        case Outcome::Changed: break;
        case Outcome::Refused: Beep(); return true;
        }
        const bool replaces = box_->hasSelectedText();
        if (!TakesWhole(replaces ? box_->selectionStart() : box_->cursorPosition(),
                        replaces ? box_->selectedText().size() : 0, shaped))
            Beep();
        else
            box_->insert(shaped);
        return true;
    }

    bool PasteKey(const QKeyEvent* e) {
        if (!e->matches(QKeySequence::Paste)) return false;
        QClipboard::Mode mode = QClipboard::Clipboard;
        if (QGuiApplication::clipboard()->supportsSelection() && e->key() == Qt::Key_Insert &&
            e->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier))
            mode = QClipboard::Selection;
        return PasteShaped(mode);
    }

    // The middle button pastes the selection where the desktop has one.
    bool MiddleClick(const QMouseEvent* e) {
        if (e->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection()) return false;
        QString shaped;
        if (Shape(QGuiApplication::clipboard()->text(QClipboard::Selection), shaped) == Outcome::AsItIs) return false;
        box_->deselect();
        return PasteShaped(QClipboard::Selection);
    }

    // The box's own menu, whose Paste comes here.
    bool ContextMenu(const QContextMenuEvent* e) {
        QMenu* menu = box_->createStandardContextMenu();
        if (!menu) return false;
        // The menu's Paste is the action connected to the box's paste (by name in Qt 6.4).
        for (QAction* action : menu->actions())
            if (disconnect(action, &QAction::triggered, box_, &QLineEdit::paste) ||
                disconnect(action, SIGNAL(triggered()), box_, SLOT(paste())))
                connect(action, &QAction::triggered, box_, [this] {
                    if (!PasteShaped(QClipboard::Clipboard)) box_->paste();
                });
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(e->globalPos());
        return true;
    }

    // A drop goes on to the box as the same drop of the shaped text; a refused one is
    // ignored, with a beep. Text dragged within the box itself is left to the box.
    bool Drop(QDropEvent* e) {
        if (forwarding_ || !e->mimeData()->hasText()) return false;
        QString shaped;
        const Outcome outcome = Shape(e->mimeData()->text(), shaped);
        if (outcome == Outcome::AsItIs) return false;
        const bool takes = outcome == Outcome::Changed &&
                           (e->source() == box_ || TakesWhole(box_->cursorPositionAt(e->position().toPoint()), 0, shaped));
        if (!takes) {
            Beep();
            e->ignore();
            return true;
        }
        QMimeData changed;
        changed.setText(shaped);
        QDropEvent copy(e->position(), e->possibleActions(), &changed, e->buttons(), e->modifiers());
        copy.setDropAction(e->dropAction());
        forwarding_ = true;
        QCoreApplication::sendEvent(box_, &copy);
        forwarding_ = false;
        e->setDropAction(copy.dropAction());
        e->setAccepted(copy.isAccepted());
        return true;
    }

    QLineEdit* box_;
    Rule rule_ = Rule::OneLine;
    bool forwarding_ = false;
};

// The box's paste filter, made when it has none.
PasteFilter* PasteFilterOf(QLineEdit* box) {
    for (QObject* child : box->children())
        if (auto* filter = dynamic_cast<PasteFilter*>(child)) return filter;
    return new PasteFilter(box);
}

// Marks the kit's buttons, which take Enter while they have the focus.
class TakesEnter {
public:
    virtual ~TakesEnter() = default;
};

bool IsEnterKey(const QKeyEvent* e) {
    if (e->key() == Qt::Key_Return) return e->modifiers() == Qt::NoModifier;
    return e->key() == Qt::Key_Enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The default button's frame follows the focus from button to button.
void RepaintDefaultButtons(const QWidget* window) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->isDefault()) b->update();
}

// A button of the kit: Enter presses it while it has the focus.
template <class Button>
class EnterButton : public Button, public TakesEnter {
public:
    using Button::Button;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (!IsEnterKey(e)) {
            Button::keyPressEvent(e);
            return;
        }
        this->click();
        e->accept();
    }
    void focusInEvent(QFocusEvent* e) override {
        Button::focusInEvent(e);
        RepaintDefaultButtons(this->window());
    }
    void focusOutEvent(QFocusEvent* e) override {
        Button::focusOutEvent(e);
        RepaintDefaultButtons(this->window());
    }
};

// A dialog's push button; see DialogButton. Qt's own scheme (autoDefault) stays off: it
// would make the first button of a dialog without a default button the default one.
class DialogPushButton final : public EnterButton<QPushButton> {
public:
    DialogPushButton(const QString& caption, QWidget* parent) : EnterButton(caption, parent) { setAutoDefault(false); }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.features.setFlag(QStyleOptionButton::DefaultButton, WearsDefaultFrame());
        painter.drawControl(QStyle::CE_PushButton, option);
    }

private:
    // The button with the focus, or the default button while no button of the kit has it.
    bool WearsDefaultFrame() const {
        const QWidget* focus = window()->focusWidget();
        if (focus == this) return true;
        return isDefault() && !dynamic_cast<const TakesEnter*>(focus);
    }
};

}  // namespace

void KeepOnOneLine(QLineEdit* box) { PasteFilterOf(box); }

void TakeDigitsOnly(QLineEdit* box, int maxDigits) {
    box->setValidator(new AnsiValidator(box, [maxDigits](const std::string& t) {
        return (maxDigits <= 0 || t.size() <= static_cast<size_t>(maxDigits)) && NumberTextPasses(t);
    }));
    PasteFilterOf(box)->SetRule(PasteFilter::Rule::Digits);
}

AnsiValidator::AnsiValidator(QObject* parent, std::function<bool(const std::string&)> test)
    : QValidator(parent), test_(std::move(test)) {
    auto* box = qobject_cast<QLineEdit*>(parent);
    if (!box) return;
    KeepOnOneLine(box);
    held_ = box->text();
    connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { held_ = text; });
}

namespace {

// The control characters of a text: those below U+0020, DEL and U+0080 to U+009F.
qsizetype ControlCount(const QString& text) {
    return std::count_if(text.begin(), text.end(), [](QChar ch) {
        return ch.unicode() < 0x20 || (ch.unicode() >= 0x7F && ch.unicode() <= 0x9F);
    });
}

}  // namespace

QValidator::State AnsiValidator::validate(QString& input, int& pos) const {
    // A box the user has changed holds what it shows; text set into it stays as it is.
    const auto* box = qobject_cast<const QLineEdit*>(parent());
    const bool changed = box && box->isModified();
    if (changed && HasBreaksOrTabs(input)) {
        pos = static_cast<int>(OneLineText(input.left(pos)).size());
        input = OneLineText(input);
    }
    // Keys, input methods, pastes and drops bring in text only, whatever they carry.
    if (changed && ControlCount(input) > ControlCount(held_)) return Invalid;
    if (!FitsAnsi(input)) return Invalid;
    if (test_ && !test_(FromQt(input))) return Invalid;
    return Acceptable;
}

QPushButton* DialogButton(QWidget* parent, const char* name, const char* caption) {
    auto* b = new DialogPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    return b;
}

QToolButton* DialogArrowButton(QWidget* parent, const char* name, Qt::ArrowType arrow) {
    auto* b = new EnterButton<QToolButton>(parent);
    b->setObjectName(name);
    b->setArrowType(arrow);
    // A click gives it the focus, as to every other button, so that Enter presses it again.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

QLabel* DialogLabel(QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(name);
    return l;
}
