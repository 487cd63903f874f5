// The progress window on Qt: frmGauge, a window without caption that holds the bar, its
// 0%/50%/100% marks, the caller's message and a Cancel button. It has no parent, so its
// Cancel works while the main window is disabled, and it is application modal while
// shown, so that the rest of the program takes no input while the loop runs. It stands over
// the window the user works in. On an X server it takes no keyboard: the keys typed while it
// is up wait for the run to end (KeyForwarding), which hands it Escape and Alt+C.
#pragma once

#include <QDialog>

#include "platform/progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

class frmGauge final : public QDialog {
    Q_OBJECT
public:
    frmGauge();
    QLabel* lblMessage;
    QProgressBar* Gauge1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* cmdCancel;

    void cmdCancel_Click();

protected:
    void reject() override;  // Escape presses Cancel; the window stays open
    void keyPressEvent(QKeyEvent* e) override;  // takes Escape and Alt+C alone
    void closeEvent(QCloseEvent* e) override;
};

class QtProgress final : public ProgressSeam {
public:
    ~QtProgress() override;
    void Open(int maximum, const std::string& message, bool cancellable) override;
    void SetValue(int value) override;
    void Close() override;
    // The window while it is shown (tests press its Cancel).
    frmGauge* Window() const { return window_; }

private:
    frmGauge* window_ = nullptr;
};
