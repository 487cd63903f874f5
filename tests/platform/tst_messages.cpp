// The program's message boxes on Qt: a message whose words are wider than a box may be (a
// long folder path) shows whole, broken over lines, within the screen.
#include <QAbstractButton>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTextLayout>
#include <QtTest>

#include "platform/qt_messages.h"
#include "support/qt_modal.h"

namespace {

// A pixel far from the background colour.
bool IsInk(const QColor& c, const QColor& back) {
    return std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) + std::abs(c.blue() - back.blue()) > 150;
}

}  // namespace

class MessagesTest : public QObject {
    Q_OBJECT

private slots:
    void longWordsShowWholeWithinTheScreen() {
        struct Case {
            const char* what;
            std::string text;
        };
        const std::string name(99, 'n');
        const Case cases[] = {
            {"a folder with a long name",
             "Catalog BOOKS was backed up to /home/ann/" + name + "_of_the_club/BACKUP/BOOKS-20250314-093015."},
            {"numbered folders (no break before a digit)",
             "Catalog BOOKS was backed up to /srv/2025/03/14/0930/1111111111/2222222222/3333333333/4444444444/"
             "5555555555/6666666666/7777777777/8888888888/9999999999/BACKUP/BOOKS-20250314-093015."},
            {"a sentence", "Catalog MYBOOKS2 would share its index files with catalog MYBOOKS1 (index files are named "
                           "after the first six letters of a catalog's name). NEW Aborted."},
        };
        for (const Case& c : cases) {
            QtMessages messages;
            ModalAnswers answers;
            answers.Then([&](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                QVERIFY(box);
                QVERIFY2(box->frameGeometry().width() <= box->screen()->availableGeometry().width(), c.what);
                auto* label = box->findChild<QLabel*>("qt_msgbox_label");
                QVERIFY(label);
                QVERIFY2(box->rect().contains(label->geometry()), c.what);
                // The text is the message's; only invisible places to break may be added.
                QCOMPARE(QString(label->text()).remove(QChar(0x200B)), QString::fromStdString(c.text));
                if (c.text.find('/') == std::string::npos) QCOMPARE(label->text(), QString::fromStdString(c.text));
                // Laid out at the label's width, every line fits, and all the lines fit its height.
                const QRect room = label->contentsRect();
                QTextLayout layout(label->text(), label->font());
                QTextOption wrap;
                wrap.setWrapMode(QTextOption::WordWrap);
                layout.setTextOption(wrap);
                layout.beginLayout();
                qreal height = 0;
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    line.setLineWidth(room.width());
                    QVERIFY2(line.naturalTextWidth() <= room.width(), c.what);
                    height += line.height();
                }
                layout.endLayout();
                QVERIFY2(height <= room.height() + 1, c.what);
                // On the screen: no text runs into the box's right edge.
                const QImage image = box->grab().toImage();
                const QColor back = image.pixelColor(image.width() - 1, label->geometry().top());
                const QRect edge(image.width() - 8, label->geometry().top(), 8, label->height());
                for (int x = edge.left(); x <= edge.right(); ++x)
                    for (int y = edge.top(); y <= edge.bottom(); ++y)
                        QVERIFY2(!IsInk(image.pixelColor(x, y), back), c.what);
                // Copied, the text comes without the places to break.
                label->setSelection(0, static_cast<int>(label->text().size()));
                QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
                QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(c.text));
                box->button(QMessageBox::Ok)->click();
            });
            QCOMPARE(messages.Show(c.text, "ZEL", MsgButtons::OK, MsgIcon::Information), MsgAnswer::OK);
            QCOMPARE(answers.pending(), 0);
        }
    }
};

QTEST_MAIN(MessagesTest)
#include "tst_messages.moc"
