// Answers modal windows in form tests without sleeping: each queued answer runs, from the
// event loop, on the modal window that is active then (QApplication::activeModalWidget).
// Queue the answers, then call the code that opens the windows.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>

class QWidget;

class ModalAnswers {
public:
    ModalAnswers();
    ~ModalAnswers();
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    // Runs answer on the next modal window; with a window name, on the next modal window
    // of that objectName (others, such as the splash window, are left to themselves).
    ModalAnswers& Then(std::function<void(QWidget*)> answer, const char* windowName = nullptr);
    // Clicks the button with that objectName in the next modal window (of that name).
    ModalAnswers& Click(const char* buttonName, const char* windowName = nullptr);
    // Answers the next message box with a standard button; its text goes to *text.
    ModalAnswers& Box(QMessageBox::StandardButton button, QString* text = nullptr);

    int pending() const { return static_cast<int>(queue_.size()); }
    // Class names of the windows answered, in order.
    QStringList answered;

private:
    void Tick();
    struct Pending {
        std::function<void(QWidget*)> answer;
        QString windowName;
    };
    std::deque<Pending> queue_;
    QTimer timer_;
};

// Clicks the named button of a window (fails the running test when there is none).
void ClickButton(QWidget* window, const char* buttonName);
