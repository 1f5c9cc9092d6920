/*
 * Watches the window's native handle: every event goes to seen(), and while the display still
 * draws the boxes, each expose is handled by the toolkit first, then flushed() puts the boxes back
 * on top.
 */
#include "drawn_boxes.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace forms::detail {

void DrawnBoxes::giveBack()
{
    drawing_ = false;
    toolkitPaintsBoxes(window);
}

void DrawnBoxes::watch()
{
    if (QWindow* handle = window.widget.windowHandle())
        handle->installEventFilter(this);
}

bool DrawnBoxes::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != static_cast<QObject*>(window.widget.windowHandle()))
        return false;
    seen(*event);
    if (!drawing_ || event->type() != QEvent::Expose)
        return false;
    // Handled here, so that flushed() runs after the toolkit's paint; returning true keeps the
    // toolkit from handling the same expose again.
    watched->event(event);
    flushed();
    return true;
}

} // namespace forms::detail
