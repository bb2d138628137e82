#include "app/busy_pointer.hpp"

#include <QCursor>
#include <QGuiApplication>

namespace miaoyu::app {

BusyPointer::BusyPointer() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

BusyPointer::~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }

// An override of its own on top of the busy one, so the routine is busy
// again once the box has been answered.
NormalPointerForBox::NormalPointerForBox() : lifted_(QGuiApplication::overrideCursor() != nullptr) {
  if (lifted_) QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
}

NormalPointerForBox::~NormalPointerForBox() {
  if (lifted_) QGuiApplication::restoreOverrideCursor();
}

}  // namespace miaoyu::app
