#pragma once

// The toolkit's side of a control, which the public headers keep opaque.

#include <QFont>
#include <QPointer>
#include <QRect>

class QAction;
class QMenu;
class QWidget;

namespace forms::detail {

struct Native {
    QPointer<QWidget> widget; // button
    QPointer<QAction> action; // menu entry
    QPointer<QMenu> menu; // menu entry with entries under it
    QRect painted; // where a label, an image or a picture box was last drawn on the surface
    QFont font; // a label's font, resolved once per load
};

} // namespace forms::detail
