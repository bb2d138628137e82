#include "app/accessibility.hpp"

#include <QAccessibleWidget>

#include "app/board_widget.hpp"
#include "app/drawn_frame.hpp"
#include "app/main_window.hpp"
#include "app/notice_label_widget.hpp"
#include "app/title_bar.hpp"

namespace miaoyu::app {
namespace {

// The notice reads as a link with its text, and a screen reader's press
// opens the provider page as a click does.
class NoticeAccessible final : public QAccessibleWidget {
 public:
  explicit NoticeAccessible(NoticeLabelWidget* notice) : QAccessibleWidget(notice, QAccessible::Link) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) return notice()->text();
    return QAccessibleWidget::text(kind);
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction()) notice()->press();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  NoticeLabelWidget* notice() const { return static_cast<NoticeLabelWidget*>(widget()); }
};

// The work board is a child of the window that no one ever sees; the window
// leaves it out of its children, so screen readers never meet it.
class WindowAccessible final : public QAccessibleWidget {
 public:
  explicit WindowAccessible(MainWindow* window) : QAccessibleWidget(window, QAccessible::Window) {}

  // In a frame the program draws, the frame is the window and this its client area.
  QAccessible::Role role() const override { return widget()->isWindow() ? QAccessible::Window : QAccessible::Client; }

  int childCount() const override { return QAccessibleWidget::childCount() - (hidden_index() < 0 ? 0 : 1); }

  QAccessibleInterface* child(int index) const override {
    const int hidden = hidden_index();
    return QAccessibleWidget::child(hidden >= 0 && index >= hidden ? index + 1 : index);
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const int index = QAccessibleWidget::indexOfChild(child);
    const int hidden = hidden_index();
    if (hidden < 0 || index < hidden) return index;
    return index == hidden ? -1 : index - 1;
  }

 private:
  int hidden_index() const {
    QWidget* work_board = static_cast<MainWindow*>(widget())->work_board_widget();
    return QAccessibleWidget::indexOfChild(QAccessible::queryAccessibleInterface(work_board));
  }
};

QAccessibleInterface* interface_for(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String(NoticeLabelWidget::staticMetaObject.className())) {
    return new NoticeAccessible(static_cast<NoticeLabelWidget*>(object));
  }
  if (class_name == QLatin1String(DrawnFrame::staticMetaObject.className())) {
    return new QAccessibleWidget(static_cast<DrawnFrame*>(object), QAccessible::Window);
  }
  if (class_name == QLatin1String(TitleBar::staticMetaObject.className())) {
    return new QAccessibleWidget(static_cast<TitleBar*>(object), QAccessible::TitleBar);
  }
  if (class_name == QLatin1String(MainWindow::staticMetaObject.className())) {
    return new WindowAccessible(static_cast<MainWindow*>(object));
  }
  // A board widget has no meta-object of its own: it is asked for as a QWidget.
  if (class_name == QLatin1String("QWidget")) {
    if (auto* board = dynamic_cast<BoardWidget*>(object)) return new QAccessibleWidget(board, QAccessible::Graphic);
  }
  return nullptr;
}

}  // namespace

void install_accessible_interfaces() {
  static const bool installed = [] {
    QAccessible::installFactory(interface_for);
    return true;
  }();
  static_cast<void>(installed);
}

}  // namespace miaoyu::app
