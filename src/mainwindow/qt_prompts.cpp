/*
 * Shows the generic number and name forms as modal dialogs over the active window, set up from a
 * PromptSpec. The typed text is copied out only when the form has not set gDialogCancelled.
 */
#include "mainwindow/qt_prompts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "mainwindow/frmPrompts.h"
#include "mainwindow/qt_formkit.h"
#include "platform/qt_text.h"

bool QtPrompts::AskNumber(const PromptSpec& spec, Text& typed) {
    frmEnterNumber form(QApplication::activeWindow());
    form.setWindowTitle(ToQt(spec.caption));
    form.lblUserAction->setText(ToQt(spec.label));
    // A maxLength of zero or less leaves the box's own limit in place.
    if (spec.maxLength > 0) form.txtNumber->setMaxLength(spec.maxLength);
    if (spec.password) form.SetPasswordChar();
    form.exec();
    // On cancel, typed is left unchanged and false is answered.
    if (gDialogCancelled) return false;
    typed = FromQt(form.txtNumber->text());
    return true;
}

bool QtPrompts::AskName(const PromptSpec& spec, Text& typed) {
    frmEnterName form(QApplication::activeWindow());
    form.setWindowTitle(ToQt(spec.caption));
    form.lblUserAction->setText(ToQt(spec.label));
    // anyKey reaches the name form only through its Tag, as "1" or "0".
    form.Tag = spec.anyKey ? "1" : "0";
    if (spec.maxLength > 0) form.txtName->setMaxLength(spec.maxLength);
    if (spec.password) {
        // A password name box gets the shared wide-caret style and Password echo. The number form
        // uses its own SetPasswordChar instead.
        form.txtName->setStyle(SharedWideCaretStyle());
        form.txtName->setEchoMode(QLineEdit::Password);
    }
    form.exec();
    if (gDialogCancelled) return false;
    typed = FromQt(form.txtName->text());
    return true;
}
