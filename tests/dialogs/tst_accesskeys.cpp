// Access keys (Alt + the underlined letter) act at once, as a click does: the keys typed
// right after them find the dialog already answered, as they do after a click.
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "dialogs/qt_formkit.h"
#include "entry/textscreen.h"
#include "reports/frmReportDest.h"
#include "search/frmGlobalSearch.h"
#include "storage/catalog.h"
#include "support/catalogkit.h"
#include "support/qt_modal.h"
#include "support/qt_zelcase.h"

class AccessKeysTest : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;
    TextScreen screen;

    // Where the keys typed into the dialog go once it is active; nullptr when it never is.
    static QWidget* TypingInto(QWidget* dialog) {
        if (!QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }, 5000)) return nullptr;
        return QApplication::focusWidget();
    }

private slots:
    // As the program does when its main window is made.
    void initTestCase() { ClickOnAccessKeys(); }
    void init() { env.Start(); }
    void cleanup() { env.Stop(); }

    void keysTypedRightAfterAltOAreNotPartOfTheSearch() {
        gSearchText = "";
        frmGlobalSearch form;
        bool closedAtOnce = false;
        ModalAnswers answers;
        answers.Then([&](QWidget* d) {
            QWidget* box = TypingInto(d);
            QCOMPARE(box, static_cast<QWidget*>(form.txtGlobalString));
            QTest::keyClicks(box, "Folk");
            QTest::keyClick(box, Qt::Key_O, Qt::AltModifier);
            closedAtOnce = !form.isVisible();
            // Keys typed at once still reach the box: the search has its text already.
            QTest::keyClicks(box, "zz");
        });
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        QCOMPARE(gSearchText, Text("Folk"));
        QVERIFY(closedAtOnce);
    }

    void anOptionChosenByItsAccessKeyHoldsWhenEnterFollowsAtOnce() {
        MakeTestCatalog(env->dir.path(), "CDS", {{"Title", 10, kKeyField}}, {{"One"}});
        gCatalogName = "CDS";
        gDataFile = OpenCatalog(gCatalogDir, gCatalogName);
        QVERIFY(gDataFile > 0);
        gSettings = NewCatalogSettings();  // a new catalog's page settings, which OK takes
        gReportDest = kDestMainWindow;
        frmReportDest form(screen);
        form.Form_Load();
        ModalAnswers answers;
        answers.Then([&](QWidget* d) {
            QWidget* first = TypingInto(d);
            QVERIFY(first);
            QTest::keyClick(first, Qt::Key_Q, Qt::AltModifier);
            // Enter on an option presses the default button, OK.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            if (d->isVisible()) ClickButton(d, "cmdCancel");  // a failed check keeps it open
        });
        const int answer = form.exec();
        QCOMPARE(answer, int(QDialog::Accepted));
        QVERIFY(form.optQuickView->isChecked());
        QCOMPARE(gReportDest, int(kDestQuickView));
    }
};

QTEST_MAIN(AccessKeysTest)
#include "tst_accesskeys.moc"
