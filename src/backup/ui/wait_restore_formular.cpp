/*
 * Implements the wait window that runs the backup tool. The constructor builds the widgets, starts
 * the title animation and routes the runner's output and end events, queued onto the window's
 * thread, to appendOutput and WaitFormEnd. The caller loads the runner and then calls
 * WaitFormStart. A failed start and the tool's end both reach finish, which stops the animation,
 * shows success or failure, fills the progress bar, enables OK and emits ended. finished_ keeps a
 * second end from being reported.
 */
#include "backup/ui/wait_restore_formular.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "backup/ui/process_events.h"
#include "catalog/ui/dialog_parts.h"

namespace backup::ui {

namespace {

// The animated title's lines, shown one after the other while the tool runs.
const char* const kTitleLines[] = {"Wait", "until", "process", "is", "finished", "",
                                   "Wait", "unitl", "process", "is", "finished"};

// Gives the time of day only, in the system locale's long format.
QString now() { return QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat); }

}  // namespace

// CustomizeWindowHint with only WindowTitleHint asks for a title bar without a close button, which
// matches reject doing nothing.
TWaitRestoreFormular::TWaitRestoreFormular(const QString& work, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), work_(work) {
    setObjectName("WaitRestoreFormular");
    setWindowTitle("Wait !");
    resize(560, 380);

    title_ = new QLabel(kTitleLines[0], this);
    title_->setObjectName("AnimatedTitle");
    title_->setAlignment(Qt::AlignCenter);
    title_->setStyleSheet("QLabel { background: black; color: lime; font-size: 16pt; font-weight: bold; padding: 4px; }");
    title_->setAccessibleName(work + " is running");

    status_ = new QLabel(work + " running", this);
    status_->setObjectName("StatusLabel");
    status_->setWordWrap(true);
    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressBar");
    progress_->setRange(0, 0);  // busy until the tool ends: it tells no total
    progress_->setTextVisible(false);
    progress_->setAccessibleName(work + " progress");

    auto* messagesLabel = new QLabel("Messages of the backup tool", this);
    Messages = new QPlainTextEdit(this);
    Messages->setObjectName("Messages");
    Messages->setReadOnly(true);
    Messages->setLineWrapMode(QPlainTextEdit::NoWrap);
    Messages->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Messages->setAccessibleName("Messages of the backup tool");
    messagesLabel->setBuddy(Messages);

    EndButton = catalog::ui::makeButton("EndButton", "OK", this);
    // OK stays disabled until finish runs; because reject does nothing, OK is the only way out.
    EndButton->setEnabled(false);
    EndButton->setToolTip("Close this window; possible once the " + work.toLower() + " has ended");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(status_);
    layout->addWidget(progress_);
    layout->addWidget(messagesLabel);
    layout->addWidget(Messages, 1);
    layout->addLayout(catalog::ui::buttonRow({}, {EndButton}));

    titleTimer_ = new QTimer(this);
    connect(titleTimer_, &QTimer::timeout, this, [this] {
        titleLine_ = (titleLine_ + 1) % static_cast<int>(std::size(kTitleLines));
        title_->setText(kTitleLines[titleLine_]);
    });
    titleTimer_->start(500);
    connect(EndButton, &QPushButton::clicked, this, &QDialog::accept);

    // The idle handler is left empty, so idle events queue nothing.
    QueueProcessEvents(Process, this,
                       {{},
                        [this](const std::string& piece) { appendOutput(piece); },
                        [this](uint32_t code) { WaitFormEnd(code); }});
    Process.SetWaitOptions({TProcessOption::poNoteExit});
}

TWaitRestoreFormular::~TWaitRestoreFormular() {
    // No event reaches the window from here on; the tool, if it still runs, runs on by itself.
    Process.ReleaseApplication();
}

void TWaitRestoreFormular::reject() {}

void TWaitRestoreFormular::appendLine(const QString& line) {
    Messages->moveCursor(QTextCursor::End);
    // When earlier output stopped mid-line, a line break goes in first so that a note never runs
    // onto the tool's text.
    if (!Messages->document()->isEmpty() && !Messages->toPlainText().endsWith('\n')) Messages->insertPlainText("\n");
    Messages->insertPlainText(line + "\n");
    Messages->verticalScrollBar()->setValue(Messages->verticalScrollBar()->maximum());
}

void TWaitRestoreFormular::appendOutput(const std::string& piece) {
    // The decoder keeps its state between calls, so a UTF-8 sequence split across two pieces is
    // decoded once both have arrived.
    const QString text = decoder_.decode(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())));
    Messages->moveCursor(QTextCursor::End);
    Messages->insertPlainText(text);
    Messages->verticalScrollBar()->setValue(Messages->verticalScrollBar()->maximum());
    // The status shows the tool's latest complete line: with verbose output, the step it is at.
    partialLine_ += text;
    // For example, a buffered "ab" plus the piece "c\nde\n\nf" gives "abc\nde\n\nf". The last
    // break is at index 7, the lines are "abc" and "de" (the empty one is skipped), outputLines_
    // grows by 3 because blank lines count, and "f" stays buffered.
    const qsizetype lastBreak = partialLine_.lastIndexOf('\n');
    // With no break yet, the text stays buffered and the status is unchanged.
    if (lastBreak < 0) return;
    const QStringList lines = partialLine_.left(lastBreak).split('\n', Qt::SkipEmptyParts);
    outputLines_ += static_cast<int>(partialLine_.left(lastBreak + 1).count('\n'));
    partialLine_ = partialLine_.mid(lastBreak + 1);
    // When only blank lines were completed, the count grows but the status text is not rewritten
    // until a non-blank line arrives.
    if (!lines.isEmpty())
        status_->setText(QString("%1 running, %2 lines of output: %3").arg(work_).arg(outputLines_).arg(lines.last().trimmed()));
}

bool TWaitRestoreFormular::WaitFormStart() {
    appendLine("Process started at " + now());
    // The command is logged before Execute, so it appears even when the start fails.
    appendLine("Command: " + QString::fromStdString(Process.FullCommandLine()));
    started_ = Process.Execute();
    if (!started_) {
        const QString why = QString::fromStdString(Process.LastError());
        appendLine("The backup tool could not be started: " + why);
        // A failed start ends the wait here and enables OK, so the caller's modal exec can return.
        finish(work_ + " failed: the backup tool could not be started (" + why + ")");
    }
    return started_;
}

void TWaitRestoreFormular::WaitFormEnd(uint32_t exitCode) {
    // Once the wait has finished, a further end report is ignored.
    if (finished_) return;
    exitCode_ = exitCode;
    // The tool's unfinished last line gets its break here; appendLine then finds the text ending
    // in a break and adds none.
    if (!partialLine_.isEmpty()) Messages->insertPlainText("\n");
    appendLine("Process endet at " + now());
    // Only exit status 0 counts as success; for example, status 1 from a restore gives "Restore
    // failed: the backup tool ended with exit status 1".
    const QString status = exitCode == 0
                               ? QString("%1 finished: the backup tool ended with exit status 0").arg(work_)
                               : QString("%1 failed: the backup tool ended with exit status %2").arg(work_).arg(exitCode);
    appendLine(status);
    finish(status);
}

void TWaitRestoreFormular::finish(const QString& statusText) {
    finished_ = true;
    titleTimer_->stop();
    // succeeded() reads finished_, which was set just above. A failed start leaves started_ false,
    // so the title shows failure.
    title_->setText(succeeded() ? work_ + " finished" : work_ + " failed");
    title_->setStyleSheet(succeeded()
                              ? "QLabel { background: black; color: lime; font-size: 16pt; font-weight: bold; padding: 4px; }"
                              : "QLabel { background: black; color: red; font-size: 16pt; font-weight: bold; padding: 4px; }");
    status_->setText(statusText);
    // Setting the range to 0..1 at value 1 stops the busy animation and shows a full bar.
    progress_->setRange(0, 1);
    progress_->setValue(1);
    EndButton->setEnabled(true);
    EndButton->setDefault(true);
    EndButton->setFocus();
    emit ended(succeeded());
}

}  // namespace backup::ui
