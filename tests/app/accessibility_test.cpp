/*
 * Checks what a screen reader finds in the main window. Each named control is reached from the
 * window with its role and name, and the caption boxes are labelled by their headings. The work
 * board is left out of the tree, list rows read by display name only, the preview board's
 * description follows what it shows, and the notice's press action opens the provider page. Each
 * test builds its own Screen: a real main window over a temporary catalogue, with recording fakes
 * for the information box and the shell.
 */
#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>

#include "app/event_wiring.hpp"
#include "app/main_window.hpp"
#include "app/start_up.hpp"
#include "support/fake_controls.hpp"
#include "support/temp_folder.hpp"

namespace miaoyu::app {
namespace {

// Two templates whose hidden cells hold values no visible text has.
constexpr std::string_view kCatalogue =
    "[1]\nname=first\nurl=hidden-a.png\none=101\ntwo=102\nthree=103\n"
    "[2]\nname=\xC8\xFD\nurl=hidden-b.png\n"  // 三
    "[3]\nname=\xBD\xE1\xCA\xF8\n";           // 结束

// Owns everything one test needs. Members are built in declaration order, so the folder exists
// before the window is given its path. The window is destroyed first, while the box and shell it
// was handed still live.
class Screen {
 public:
  Screen() : window_(folder_.path(), 96, 0xF0F0F0) {
    // The catalogue is in the folder before the window is wired and opened, so the list the tests
    // read shows these templates.
    support::write_bytes(folder_.file("pz.ini"), kCatalogue);
    window_.set_information_box(box_);
    window_.set_shell(shell_);
    wire_events(window_);
    open_main_window(window_);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  MainWindow& window() { return window_; }
  QAccessibleInterface* root() { return QAccessible::queryAccessibleInterface(&window_); }
  QAccessibleInterface* of(QWidget* control) { return QAccessible::queryAccessibleInterface(control); }
  QLineEdit* caption_box(int line) { return window_.findChild<QLineEdit*>(QStringLiteral("编辑框%1").arg(line)); }
  const std::vector<std::string>& shell_requests() const { return shell_.requests; }

 private:
  support::TempFolder folder_;
  support::RecordingInformationBox box_;
  support::RecordingShell shell_;
  MainWindow window_;
};

// Every interface below `node`, depth first.
void each_below(QAccessibleInterface* node, const std::function<void(QAccessibleInterface*)>& visit) {
  for (int i = 0; i < node->childCount(); ++i) {
    QAccessibleInterface* child = node->child(i);
    if (child == nullptr) continue;
    visit(child);
    each_below(child, visit);
  }
}

// The interface among the window's children whose object is `control`.
QAccessibleInterface* child_for(QAccessibleInterface* root, const QObject* control) {
  // Only direct children are searched, so a control placed one level deeper yields nullptr and the
  // caller's ASSERT fails.
  for (int i = 0; i < root->childCount(); ++i) {
    if (root->child(i) != nullptr && root->child(i)->object() == control) return root->child(i);
  }
  return nullptr;
}

TEST(AccessibilityTest, EachControlHasTheNameAScreenReaderReads) {
  Screen screen;
  MainWindow& window = screen.window();
  QAccessibleInterface* root = screen.root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->role(), QAccessible::Window);
  EXPECT_EQ(root->text(QAccessible::Name), window.windowTitle());

  struct Case {
    const char* control;
    QAccessible::Role role;
    QString name;
  };
  // Object names as the form gives them, each with the role and spoken name a reader must meet.
  const Case cases[] = {
      {"超级列表框1", QAccessible::Tree, QStringLiteral("选择吐槽图片")},
      {"编辑框1", QAccessible::EditableText, QStringLiteral("第一行文字")},
      {"编辑框2", QAccessible::EditableText, QStringLiteral("第二行文字")},
      {"编辑框3", QAccessible::EditableText, QStringLiteral("第三行文字")},
      {"按钮1", QAccessible::Button, QStringLiteral("预览")},
      {"按钮2", QAccessible::Button, QStringLiteral("保存JPG图片")},
      {"画板2", QAccessible::Graphic, QStringLiteral("预览画板")},
      {"标签4", QAccessible::Link,
       QStringLiteral("本工具由云朵屋提供（yunduowu.example可以点哟），仅供娱乐，禁止作为任何商业用途及非法用途")},
  };
  for (const Case& expected : cases) {
    const auto* control = window.findChild<QWidget*>(QString::fromUtf8(expected.control));
    ASSERT_NE(control, nullptr) << expected.control;
    // Reached from the window, as a screen reader walks the tree.
    QAccessibleInterface* node = child_for(root, control);
    ASSERT_NE(node, nullptr) << expected.control;
    EXPECT_EQ(node->role(), expected.role) << expected.control;
    EXPECT_EQ(node->text(QAccessible::Name), expected.name) << expected.control;
    // The parent must be the window itself, so there is no unnamed level between the window and
    // its controls.
    EXPECT_EQ(node->parent()->object(), &window) << expected.control;
  }

  // Each caption box is labelled by its heading, which reads as plain text.
  for (int line = 1; line <= 3; ++line) {
    // Exactly one labelling interface per caption box: the heading with the same number.
    const auto relations = screen.of(screen.caption_box(line))->relations(QAccessible::Label);
    ASSERT_EQ(relations.size(), 1) << line;
    EXPECT_EQ(relations.front().first->object()->objectName(), QStringLiteral("标签%1").arg(line));
    EXPECT_EQ(relations.front().first->role(), QAccessible::StaticText);
  }
}

TEST(AccessibilityTest, TheWorkBoardIsNotInTheTree) {
  Screen screen;
  QAccessibleInterface* root = screen.root();
  QWidget* work_board = screen.window().work_board_widget();
  // Twelve controls, less the work board.
  EXPECT_EQ(root->childCount(), 11);
  for (int i = 0; i < root->childCount(); ++i) {
    ASSERT_NE(root->child(i), nullptr) << i;
    EXPECT_NE(root->child(i)->object(), work_board) << i;
    EXPECT_EQ(root->indexOfChild(root->child(i)), i);
  }
  // Asked for directly, the work board's interface still has no place among the window's children.
  EXPECT_EQ(root->indexOfChild(screen.of(work_board)), -1);
}

TEST(AccessibilityTest, AListRowReadsAsItsDisplayNameAlone) {
  Screen screen;
  QAccessibleInterface* list = screen.of(screen.window().template_list_view());
  QStringList read;
  each_below(list, [&](QAccessibleInterface* node) { read << node->text(QAccessible::Name); });
  // The first entry reads as the list's own name. The rows give display names only, with none of
  // the hidden cells' numbers or picture names, and the third section yields no row.
  EXPECT_EQ(read, (QStringList{QStringLiteral("选择吐槽图片"), QStringLiteral("first"), QStringLiteral("三")}));
  ASSERT_NE(list->tableInterface(), nullptr);
  EXPECT_EQ(list->tableInterface()->columnCount(), 1);
}

TEST(AccessibilityTest, ThePreviewBoardSaysWhatItShows) {
  Screen screen;
  MainWindow& window = screen.window();
  QAccessibleInterface* board = screen.of(window.preview_board_widget());
  const auto description = [&] { return board->text(QAccessible::Description); };
  EXPECT_EQ(description(), QString());

  // Preview without a chosen template shows nothing new.
  screen.caption_box(1)->setText(QStringLiteral("你好"));
  window.preview_button()->click();
  EXPECT_EQ(description(), QString());

  TemplateListView* list = window.template_list_view();
  // Row 1 is the second template; choosing it sets the description at once, with no preview click.
  list->setCurrentIndex(list->model()->index(1, 0));
  EXPECT_EQ(description(), QStringLiteral("模板：三"));

  screen.caption_box(3)->setText(QStringLiteral("再见 & <b>"));
  window.preview_button()->click();
  // Captions follow the template in line order, and the empty second line is left out. Text passes
  // through as typed, ampersand and markup included.
  EXPECT_EQ(description(), QStringLiteral("模板：三；第一行文字：你好；第三行文字：再见 & <b>"));

  // Choosing again shows the bare template.
  list->setCurrentIndex(list->model()->index(0, 0));
  // Choosing a row drops the captions from the description until the next preview.
  EXPECT_EQ(description(), QStringLiteral("模板：first"));
}

TEST(AccessibilityTest, PressingTheNoticeOpensTheProviderPage) {
  Screen screen;
  QAccessibleInterface* notice = screen.of(screen.window().notice_widget());
  QAccessibleActionInterface* actions = notice->actionInterface();
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  // An action not listed does nothing: asking for focus opens no page.
  actions->doAction(QAccessibleActionInterface::setFocusAction());
  EXPECT_TRUE(screen.shell_requests().empty());
  actions->doAction(QAccessibleActionInterface::pressAction());
  // One press yields exactly one open request to the shell.
  EXPECT_EQ(screen.shell_requests(), std::vector<std::string>{"open http://yunduowu.example"});
}

}  // namespace
}  // namespace miaoyu::app
