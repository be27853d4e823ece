#pragma once
// Helpers for window tests: a QApplication, and answering modal windows as a user would.
#include <QApplication>
#include <QLoggingCategory>
#include <QStringList>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace uitest {

inline void ensureApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: a QApplication torn down by the exit handlers outlives the Qt globals it
    // needs and crashes; the process ends right after the tests anyway.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Calls handler with the next modal window that opens other than `current` (polled every 10 ms,
// for at most 10 s). Arm it before the call that opens the window.
// Only windows that `accept` takes are answered (by default any).
inline void onNextModal(std::function<void(QWidget*)> handler, QWidget* current = nullptr,
                        std::function<bool(QWidget*)> accept = {}) {
    auto* timer = new QTimer;
    auto started = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, handler, current, started, accept] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w != current && w->isVisible() && (!accept || accept(w))) {
            timer->stop();
            timer->deleteLater();
            handler(w);
        } else if (++*started > 1000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

template <class T>
void onNextModalOf(std::function<void(T*)> handler, QWidget* current = nullptr) {
    onNextModal([handler](QWidget* w) { handler(qobject_cast<T*>(w)); }, current,
                [](QWidget* w) { return qobject_cast<T*>(w) != nullptr; });
}

// Answers the next message box with the button and records its text.
inline void answerNextBox(QMessageBox::StandardButton button, std::string* text = nullptr, QWidget* current = nullptr) {
    onNextModal(
        [button, text](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) return;
            if (text) *text = box->text().toStdString();
            box->button(button)->click();
        },
        current, [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; });
}

// While it lives, every error box that opens is recorded and closed, so that an unexpected error
// fails the test instead of waiting for a user.
class ErrorBoxCatcher {
public:
    ErrorBoxCatcher() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box && box->isVisible() && box->objectName() == "ErrorBox") {
                    errors_.push_back(box->text().toStdString());
                    box->button(QMessageBox::Ok)->click();
                }
            }
        });
        timer_.start(20);
    }
    const std::vector<std::string>& errors() const { return errors_; }

private:
    QTimer timer_;
    std::vector<std::string> errors_;
};

// Collects what Qt's model tester (QAbstractItemModelTester in Warning mode) complains about
// while it lives, and puts the earlier message handler back however the scope ends, a failing
// assertion included.
class ModelTestLog {
public:
    ModelTestLog() : previous_(qInstallMessageHandler(&ModelTestLog::handle)) { current_ = this; }
    ~ModelTestLog() {
        current_ = nullptr;
        qInstallMessageHandler(previous_);
    }
    ModelTestLog(const ModelTestLog&) = delete;
    ModelTestLog& operator=(const ModelTestLog&) = delete;

    QStringList failures;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (current_ && type != QtDebugMsg && QLatin1String(context.category) == QLatin1String("qt.modeltest"))
            current_->failures << message;
    }
    static inline ModelTestLog* current_ = nullptr;
    QtMessageHandler previous_;
};

}  // namespace uitest
