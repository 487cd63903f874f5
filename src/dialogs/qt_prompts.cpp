/*
 * Shows the number and name prompts as modal forms over the active window. Each method fills the
 * form's caption, label and limits from the PromptSetup, and hands back the typed text only when
 * gDialogCancelled is false after exec; on Cancel, typed is left as it was.
 */
#include "dialogs/qt_prompts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "dialogs/frmPrompts.h"
#include "platform/qt_text.h"

bool QtPrompts::AskNumber(const PromptSetup& setup, Text& typed) {
    frmEnterNumber form(QApplication::activeWindow());
    form.setWindowTitle(ToQt(setup.caption));
    form.lblUserAction->setText(ToQt(setup.label));
    // A maxLength of 0 or less keeps the box's own limit.
    if (setup.maxLength > 0) form.txtNumber->setMaxLength(setup.maxLength);
    if (setup.password) form.SetPasswordChar();
    form.exec();
    if (gDialogCancelled) return false;
    typed = FromQt(form.txtNumber->text());
    return true;
}

bool QtPrompts::AskName(const PromptSetup& setup, Text& typed) {
    frmEnterName form(QApplication::activeWindow());
    form.setWindowTitle(ToQt(setup.caption));
    form.lblUserAction->setText(ToQt(setup.label));
    form.Tag = setup.anyKey ? "1" : "0";
    if (setup.maxLength > 0) form.txtName->setMaxLength(setup.maxLength);
    if (!setup.preset.empty()) {
        form.txtName->setText(ToQt(setup.preset));
        // Selected, so the first key typed replaces the preset text.
        form.txtName->selectAll();
    }
    form.exec();
    if (gDialogCancelled) return false;
    typed = FromQt(form.txtName->text());
    return true;
}
