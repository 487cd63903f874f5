// Access keys (Alt + the underlined letter) act at once, as a click does: the keys typed
// right after them find the dialog already answered, as they do after a click. An option
// or check box chosen so takes the focus; a letter two buttons share only moves the focus.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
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

    // In Report Setup, each option and check box chosen by its letter is set and has the
    // focus, as after a click: Space or an arrow key acts on it next.
    void anOptionOrCheckBoxChosenByItsAccessKeyTakesTheFocus() {
        frmReportDest form(screen);
        form.Form_Load();
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        const std::pair<Qt::Key, QAbstractButton*> choices[] = {
            {Qt::Key_Q, form.optQuickView},
            {Qt::Key_L, form.optLabels},
            {Qt::Key_H, form.chkColHeadings},
        };
        for (const auto& [letter, choice] : choices) {
            const bool wasChecked = choice->isChecked();
            form.cmdOK->setFocus();
            QTest::keyClick(QApplication::focusWidget(), letter, Qt::AltModifier);
            const bool chosen = qobject_cast<QCheckBox*>(choice) ? choice->isChecked() != wasChecked : choice->isChecked();
            QVERIFY2(chosen, qPrintable(choice->objectName()));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(choice));
        }
    }

    // Two buttons whose captions share a letter: its access key moves the focus from one to
    // the other and presses neither, so that Enter or Space then presses the one chosen.
    void aLetterTwoButtonsShareOnlyMovesTheFocus() {
        QDialog dialog;
        auto* box = new QLineEdit(&dialog);
        QPushButton* save = DialogButton(&dialog, "cmdSave", "&Save");
        QPushButton* sort = DialogButton(&dialog, "cmdSort", "&Sort");
        QPushButton* undo = DialogButton(&dialog, "cmdUndo", "&Undo");
        int y = 0;
        for (QWidget* w : {static_cast<QWidget*>(box), static_cast<QWidget*>(save), static_cast<QWidget*>(sort),
                           static_cast<QWidget*>(undo)})
            w->move(0, y += 30);
        QSignalSpy saved(save, &QPushButton::clicked);
        QSignalSpy sorted(sort, &QPushButton::clicked);
        QSignalSpy undone(undo, &QPushButton::clicked);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(save));
        QTest::keyClick(save, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sort));
        QCOMPARE(saved.count() + sorted.count(), 0);
        QTest::keyClick(sort, Qt::Key_Return);
        QCOMPARE(sorted.count(), 1);
        QCOMPARE(saved.count(), 0);
        // A letter of one button alone presses it at once.
        QTest::keyClick(sort, Qt::Key_U, Qt::AltModifier);
        QCOMPARE(undone.count(), 1);
    }
};

QTEST_MAIN(AccessKeysTest)
#include "tst_accesskeys.moc"
