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
        const std::string name(106, 'n');  // a path of 157 characters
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
            // What the box showed, measured while it was open.
            int boxWidth = 0, screenWidth = 0;
            bool labelInBox = false, linesFit = true, heightFits = false, inkAtEdge = false;
            QString shown, copied;
            QtMessages messages;
            ModalAnswers answers;
            answers.Then([&](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                auto* label = box->findChild<QLabel*>("qt_msgbox_label");
                boxWidth = box->frameGeometry().width();
                screenWidth = box->screen()->availableGeometry().width();
                labelInBox = box->rect().contains(label->geometry());
                shown = label->text();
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
                    linesFit = linesFit && line.naturalTextWidth() <= room.width();
                    height += line.height();
                }
                layout.endLayout();
                heightFits = height <= room.height() + 1;
                // On the screen: no text is cut at the label's right edge.
                const QImage image = label->grab().toImage();
                const QColor back = box->palette().color(QPalette::Window);
                for (int y = 0; y < image.height(); ++y)
                    inkAtEdge = inkAtEdge || IsInk(image.pixelColor(room.right(), y), back);
                label->setSelection(0, static_cast<int>(label->text().size()));
                QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
                copied = QGuiApplication::clipboard()->text();
                box->button(QMessageBox::Ok)->click();
            });
            QCOMPARE(messages.Show(c.text, "ZEL", MsgButtons::OK, MsgIcon::Information), MsgAnswer::OK);
            QCOMPARE(answers.pending(), 0);
            const QString text = QString::fromStdString(c.text);
            QVERIFY2(boxWidth <= screenWidth, c.what);
            QVERIFY2(labelInBox, c.what);
            QVERIFY2(linesFit && heightFits, c.what);
            QVERIFY2(!inkAtEdge, c.what);
            // The text is the message's; only invisible places to break may be added, and
            // copied, the text comes without them.
            QCOMPARE(QString(shown).remove(QChar(0x200B)), text);
            if (!text.contains('/')) QCOMPARE(shown, text);
            QCOMPARE(copied, text);
        }
    }
};

QTEST_MAIN(MessagesTest)
#include "tst_messages.moc"
