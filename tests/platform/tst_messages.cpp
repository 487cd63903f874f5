// The program's message boxes on Qt: a message whose words are wider than a box may be (a
// long folder path) shows whole, broken over lines, within the screen.
#include <QAbstractButton>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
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

constexpr QChar kBreakHint(0x200B);

// What a message box showed, measured while it was open.
struct Shown {
    bool answered = false;  // the box was shown and its OK answered
    int boxWidth = 0, screenWidth = 0;
    bool labelInBox = false, linesFit = true, heightFits = false, inkAtEdge = false;
    QString text, copied;
    QStringList lines;  // the text's lines, laid out at the label's width, without break hints
};

// Shows text in a message box with an OK button and measures it.
Shown ShowMessage(const std::string& text) {
    Shown s;
    QtMessages messages;
    ModalAnswers answers;
    answers.Then([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        s.boxWidth = box->frameGeometry().width();
        s.screenWidth = box->screen()->availableGeometry().width();
        s.labelInBox = box->rect().contains(label->geometry());
        s.text = label->text();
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
            s.linesFit = s.linesFit && line.naturalTextWidth() <= room.width();
            height += line.height();
            s.lines << label->text().mid(line.textStart(), line.textLength()).remove(kBreakHint);
        }
        layout.endLayout();
        s.heightFits = height <= room.height() + 1;
        // On the screen: no text is cut at the label's right edge.
        const QImage image = label->grab().toImage();
        const QColor back = box->palette().color(QPalette::Window);
        for (int y = 0; y < image.height(); ++y)
            s.inkAtEdge = s.inkAtEdge || IsInk(image.pixelColor(room.right(), y), back);
        label->setSelection(0, static_cast<int>(label->text().size()));
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        s.copied = QGuiApplication::clipboard()->text();
        box->button(QMessageBox::Ok)->click();
    });
    s.answered = messages.Show(text, "ZEL", MsgButtons::OK, MsgIcon::Information) == MsgAnswer::OK &&
                 answers.pending() == 0;
    return s;
}

// The whole text shows, within the box and the screen; only invisible places to break may
// be added, and copied, the text comes without them.
void VerifyShownWhole(const Shown& s, const std::string& message, const char* what) {
    const QString text = QString::fromStdString(message);
    QVERIFY2(s.answered, what);
    QVERIFY2(s.boxWidth <= s.screenWidth, what);
    QVERIFY2(s.labelInBox, what);
    QVERIFY2(s.linesFit && s.heightFits, what);
    QVERIFY2(!s.inkAtEdge, what);
    QCOMPARE(QString(s.text).remove(kBreakHint), text);
    if (!text.contains('/')) QCOMPARE(s.text, text);
    QCOMPARE(s.copied, text);
}

constexpr int kWideScreen = 3840;
constexpr const char* kOnWideScreen = "ZEL_TEST_ON_WIDE_SCREEN";

}  // namespace

class MessagesTest : public QObject {
    Q_OBJECT

private slots:
    void longWordsShowWholeWithinTheScreen() {
        struct Case {
            const char* what;
            std::string text;
            bool breaksAfterSlashes;  // every line but the last ends with "/"
        };
        const std::string name(106, 'n');  // a path of 157 characters
        const Case cases[] = {
            {"a folder with a long name",
             "Catalog BOOKS was backed up to /home/ann/" + name + "_of_the_club/BACKUP/BOOKS-20250314-093015.", false},
            {"numbered folders (no break before a digit)",
             "Catalog BOOKS was backed up to /srv/2025/03/14/0930/1111111111/2222222222/3333333333/4444444444/"
             "5555555555/6666666666/7777777777/8888888888/9999999999/BACKUP/BOOKS-20250314-093015.",
             true},
            {"a sentence",
             "Catalog MYBOOKS2 would share its index files with catalog MYBOOKS1 (index files are named "
             "after the first six letters of a catalog's name). NEW Aborted.",
             false},
        };
        for (const Case& c : cases) {
            const Shown s = ShowMessage(c.text);
            VerifyShownWhole(s, c.text, c.what);
            if (QTest::currentTestFailed()) return;
            if (!c.breaksAfterSlashes) continue;
            // Folders whose names fit a line are never broken inside.
            QVERIFY2(s.lines.size() > 2, qPrintable(s.lines.join('|')));
            for (qsizetype i = 0; i + 1 < s.lines.size(); ++i)
                QVERIFY2(s.lines[i].endsWith('/'), qPrintable(s.lines.join('|')));
        }
    }

    // On a screen 3840 pixels wide, a run without blanks about 1,100 pixels wide (wider than
    // a box may grow there) still shows whole. The test runs itself again on such a screen.
    void aLongRunShowsWholeOnAWideScreen() {
        if (QGuiApplication::primaryScreen()->geometry().width() != kWideScreen) {
            QVERIFY2(qEnvironmentVariableIsEmpty(kOnWideScreen), "the wide screen was not set up");
            QTemporaryDir dir;
            QVERIFY(dir.isValid());
            QFile config(dir.filePath("screens.json"));
            QVERIFY(config.open(QIODevice::WriteOnly));
            config.write(QStringLiteral("{\"screens\": [{\"name\": \"Wide\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                        "\"height\": 2160, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                             .arg(kWideScreen)
                             .toUtf8());
            config.close();
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
            env.insert(kOnWideScreen, "1");
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(), {"aLongRunShowsWholeOnAWideScreen"});
            QVERIFY(child.waitForFinished(-1));
            const QByteArray output = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
            return;
        }
        QMessageBox probe;
        const QFontMetrics fm = probe.findChild<QLabel*>("qt_msgbox_label")->fontMetrics();
        std::string name;
        while (fm.horizontalAdvance(QString::fromStdString("/home/" + name + ".")) < 1100) name += 'n';
        const std::string text = "Catalog BOOKS was backed up to /home/" + name + ".";
        VerifyShownWhole(ShowMessage(text), text, "a long run on a wide screen");
    }
};

QTEST_MAIN(MessagesTest)
#include "tst_messages.moc"
