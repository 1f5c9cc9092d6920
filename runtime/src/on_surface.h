#pragma once

// Something that a window's surface draws, told to assistive technology as an object of its own
// (accessible.cpp, announcer.cpp).

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace forms::detail {

// Something drawn on a surface, without an object or children of its own, whose text cannot be
// edited.
class OnSurface : public QAccessibleInterface {
public:
    explicit OnSurface(QWidget* surface)
        : surface_(surface)
    {
    }

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return surface_ ? surface_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(surface_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override { }

protected:
    QPointer<QWidget> surface_;
};

} // namespace forms::detail
