// The splash window: the program's picture without caption or border. It closes on a
// click, a key or the first tick of its timer.
#pragma once

#include <QDialog>

class QLabel;
class QTimer;

class frmStart final : public QDialog {
    Q_OBJECT
public:
    explicit frmStart(QWidget* parent = nullptr);
    QLabel* Picture1;
    QTimer* Timer1;  // 7000 ms; started when the window shows

    void Form_Load();
    void Form_Click();
    void Form_KeyDown();
    void Picture1_Click();
    void Timer1_Timer();

protected:
    void showEvent(QShowEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
