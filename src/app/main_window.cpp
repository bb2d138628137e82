#include "app/main_window.hpp"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

#include "app/accessibility.hpp"
#include "app/board_widget.hpp"
#include "app/gui_font.hpp"
#include "app/wrapping_button.hpp"
#include "catalogue/gbk.hpp"

namespace miaoyu::app {
namespace {

constexpr compose::Colour kWindowColour = 0x262626;
constexpr compose::Colour kWhite = 0xFFFFFF;

QString text_of(std::string_view gbk) { return QString::fromStdString(gbk_to_utf8(gbk)); }

constexpr std::array<const char*, 3> kHeadings = {
    "\xB5\xDA\xD2\xBB\xD0\xD0\xCE\xC4\xD7\xD6",  // 第一行文字
    "\xB5\xDA\xB6\xFE\xD0\xD0\xCE\xC4\xD7\xD6",  // 第二行文字
    "\xB5\xDA\xC8\xFD\xD0\xD0\xCE\xC4\xD7\xD6",  // 第三行文字
};

QLineEdit* caption_edit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setFrame(true);
  edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  edit->setEchoMode(QLineEdit::Normal);
  edit->setReadOnly(false);
  edit->setFocusPolicy(Qt::StrongFocus);
  QPalette colours = edit->palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::Text, Qt::black);
  // Qt drops the selection when the focus moves to another control; what
  // stays while the window is inactive is shown as plain text.
  colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
  edit->setPalette(colours);
  return edit;
}

}  // namespace

MainWindow::MainWindow(std::string program_folder, int dpi, compose::Colour control_face)
    : program_folder_(std::move(program_folder)),
      work_board_(compose::PictureLayout::kTile, 400, 800, control_face, dpi),
      preview_board_(compose::PictureLayout::kCentreShrink, 308, 481, control_face, dpi),
      caption_boxes_(caption_edits_) {
  install_accessible_interfaces();
  // 妙语画坊 -本工具由云朵屋提供
  setWindowTitle(
      text_of("\xC3\xEE\xD3\xEF\xBB\xAD\xB7\xBB -"
              "\xB1\xBE\xB9\xA4\xBE\xDF\xD3\xC9\xD4\xC6\xB6\xE4\xCE\xDD\xCC\xE1\xB9\xA9"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);
  // Before the controls exist, so that they all inherit it.
  setFont(gui_font());
  // The window paints its own background: a window palette would pass the
  // colour on to its controls, and the list's header and scroll bars would
  // turn dark with it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves over the bare client area reach mouseMoveEvent without a button held.
  setMouseTracking(true);

  template_list_ = new TemplateListView(this);
  template_list_->setObjectName(QStringLiteral("超级列表框1"));
  template_list_->setGeometry(8, 8, 208, 216);

  for (int i = 0; i < 3; ++i) {
    const int top = 232 + 48 * i;
    auto* heading = new ColourLabel(text_of(kHeadings[static_cast<std::size_t>(i)]), Qt::AlignLeft | Qt::AlignVCenter,
                                    kWhite, kWindowColour, this);
    heading->setObjectName(QStringLiteral("标签%1").arg(i + 1));
    heading->setGeometry(8, top, 208, 16);
    caption_edits_[static_cast<std::size_t>(i)] = caption_edit(this);
    caption_edits_[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("编辑框%1").arg(i + 1));
    caption_edits_[static_cast<std::size_t>(i)]->setGeometry(8, top + 16, 208, 32);
    // Screen readers name the box after its heading.
    heading->setBuddy(caption_edits_[static_cast<std::size_t>(i)]);
  }

  preview_button_ = new WrappingButton(text_of("\xD4\xA4\xC0\xC0"), this);  // 预览
  preview_button_->setObjectName(QStringLiteral("按钮1"));
  preview_button_->setGeometry(8, 376, 208, 40);
  save_button_ = new WrappingButton(text_of("\xB1\xA3\xB4\xE6"
                                            "JPG"
                                            "\xCD\xBC\xC6\xAC"),
                                    this);  // 保存JPG图片
  save_button_->setObjectName(QStringLiteral("按钮2"));
  save_button_->setGeometry(8, 416, 208, 72);

  preview_board_widget_ = new BoardWidget(preview_board_, this);
  preview_board_widget_->setObjectName(QStringLiteral("画板2"));
  preview_board_widget_->setGeometry(220, 7, preview_board_.width(), preview_board_.height());
  preview_board_widget_->setAccessibleName(QStringLiteral("预览画板"));

  notice_ = new NoticeLabelWidget(this);
  notice_->setObjectName(QStringLiteral("标签4"));
  notice_->setGeometry(0, 489, 528, 32);

  // Beyond the right edge of the client area: a real child, never seen.
  work_board_widget_ = new BoardWidget(work_board_, this);
  work_board_widget_->setObjectName(QStringLiteral("画板1"));
  work_board_widget_->setGeometry(569, 0, work_board_.width(), work_board_.height());

  setTabOrder(caption_edits_[0], caption_edits_[1]);
  setTabOrder(caption_edits_[1], caption_edits_[2]);
  setTabOrder(caption_edits_[2], preview_button_);
  setTabOrder(preview_button_, save_button_);
  // The first time the window is activated the caret goes to 编辑框1; later
  // activations give the focus back to the control that last had it, which
  // Qt remembers for every window.
  caption_edits_[0]->setFocus(Qt::OtherFocusReason);

  // Esc without Ctrl, Shift or Alt closes the window from any control: this
  // one, or the frame it is drawn in.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, [this] { window()->close(); });
}

void MainWindow::changeEvent(QEvent* event) {
  // The frame is fixed. Where the window has a title bar of Qt's own after
  // all, which offers maximising (on a Wayland compositor that could not be
  // asked whether it decorates windows, or that declines when Qt asks it to),
  // the window gets back in its normal state. In a frame of the program's
  // own, the window has no state of its own and the frame no such button.
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized)) {
    setWindowState(windowState() & ~Qt::WindowMaximized);
  }
  QWidget::changeEvent(event);
}

void MainWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), to_qcolor(kWindowColour));
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  // Qt hands this window the moves its controls ignore; only points where no
  // control lies are the window's own.
  const QPoint point = event->position().toPoint();
  if (rect().contains(point) && childAt(point) == nullptr) emit bareAreaMouseMoved();
}

void MainWindow::describe_preview_board(PreviewBoardShows shows) {
  const int row = template_list_->selected_row();
  // Without a chosen row the routines leave the board as it was.
  if (row < 0) return;
  QString description = QStringLiteral("模板：") + text_of(template_list_->cell_text(row, 0));
  if (shows == PreviewBoardShows::kPreview) {
    for (std::size_t line = 0; line < caption_edits_.size(); ++line) {
      const QString caption = caption_edits_[line]->text();
      if (caption.isEmpty()) continue;
      description += QStringLiteral("；") + text_of(kHeadings[line]) + QStringLiteral("：") + caption;
    }
  }
  preview_board_widget_->setAccessibleDescription(description);
}

}  // namespace miaoyu::app
