/*
 * Routes the runner's three callbacks to the receiver's thread: each callback posts a queued call
 * of its handler, or posts nothing when that handler is empty.
 */
#include "backup/ui/process_events.h"

#include <memory>

namespace backup::ui {

void QueueProcessEvents(TProcess& process, QObject* receiver, ProcessHandlers handlers) {
    auto h = std::make_shared<const ProcessHandlers>(std::move(handlers));
    process.OnIdle = [receiver, h](TProcess&) {
        if (h->idle) QMetaObject::invokeMethod(receiver, [h] { h->idle(); }, Qt::QueuedConnection);
    };
    process.OnOutput = [receiver, h](TProcess&, std::string_view text) {
        // The piece is copied because the view owns nothing and the queued call runs later.
        if (h->output)
            QMetaObject::invokeMethod(receiver, [h, piece = std::string(text)] { h->output(piece); }, Qt::QueuedConnection);
    };
    process.OnFinished = [receiver, h](TProcess&, uint32_t code) {
        if (h->finished) QMetaObject::invokeMethod(receiver, [h, code] { h->finished(code); }, Qt::QueuedConnection);
    };
}

}  // namespace backup::ui
