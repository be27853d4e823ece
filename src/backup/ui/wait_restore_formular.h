#pragma once
// The wait window: shows the backup tool at work, its output as it arrives, its progress and how it
// ended. The user leaves it only through its OK button, which the tool's end enables.
#include <QDialog>
#include <QStringDecoder>

#include <cstdint>

#include "backup/process.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace backup::ui {

class TWaitRestoreFormular : public QDialog {
    Q_OBJECT
public:
    // work names what runs ("Backup", "Restore") in the window's texts.
    TWaitRestoreFormular(const QString& work, QWidget* parent = nullptr);
    ~TWaitRestoreFormular() override;

    // The runner of the tool: the caller sets program, arguments and environment, then calls
    // WaitFormStart. Declared before the widgets it feeds, so that it is released before they go.
    TProcess Process;

    // Starts the runner and notes the start in Messages ("Process started at " and the time); when
    // the tool cannot be started, says why, ends the wait and returns false.
    bool WaitFormStart();
    // The tool ended: notes "Process endet at " and the time and the exit status, and enables OK.
    void WaitFormEnd(uint32_t exitCode);

    bool finished() const { return finished_; }
    // The tool ran and ended with exit status 0.
    bool succeeded() const { return started_ && finished_ && exitCode_ == 0; }

    QPlainTextEdit* Messages;
    QPushButton* EndButton;

signals:
    // The tool ended (or could not be started).
    void ended(bool succeeded);

public slots:
    // Only OK closes the window (Escape and the title bar do not).
    void reject() override;

private:
    void appendLine(const QString& line);
    void appendOutput(const std::string& piece);
    void finish(const QString& statusText);

    QString work_;
    QLabel* title_;
    QLabel* status_;
    QProgressBar* progress_;
    QTimer* titleTimer_;
    int titleLine_ = 0;
    QStringDecoder decoder_{QStringDecoder::Utf8};
    QString partialLine_;  // output after the last line break
    int outputLines_ = 0;
    bool started_ = false;
    bool finished_ = false;
    uint32_t exitCode_ = 0;
};

}  // namespace backup::ui
