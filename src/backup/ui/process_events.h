#pragma once
// The process runner's events for windows: the runner raises them on its watcher thread; these
// handlers run on the receiver's (the user-interface) thread, through queued invocations.
#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

#include "backup/process.h"

namespace backup::ui {

struct ProcessHandlers {
    std::function<void()> idle;
    std::function<void(const std::string& text)> output;
    std::function<void(uint32_t exitCode)> finished;
};

// Sets the runner's events to queue the handlers on receiver. The receiver must outlive the runner
// (the usual way: the runner is a member of the receiver's class): once the runner has been
// released no event is queued any more, and what was queued for a receiver that is destroyed is
// dropped with it.
void QueueProcessEvents(TProcess& process, QObject* receiver, ProcessHandlers handlers);

}  // namespace backup::ui
