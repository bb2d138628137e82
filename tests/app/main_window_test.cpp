/*
 * Drives the main window as start-up builds it, through the Program fixture over a three-template
 * catalogue, and checks its fixed size and flags, the twelve named controls, start-up order, keys,
 * focus, row-focus events and the notice's hover colour and press handling. Each test makes its
 * own Program, so no window state carries from one test to the next. Most tests call open() first,
 * which shows the window and waits until it is active, before sending keys or mouse input.
 * Controls are looked up by object name. Mouse input goes to the window handle, so the window
 * itself decides which control receives it.
 */
#include "app/main_window.hpp"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/board_widget.hpp"
#include "app/colour_label.hpp"
#include "app/event_wiring.hpp"
#include "app/notice_label_widget.hpp"
#include "app/start_up.hpp"
#include "app/template_list_view.hpp"
#include "app/wrapping_button.hpp"
#include "program_fixture.hpp"

namespace miaoyu::app {
namespace {

// Three templates, then the terminator 结束.
constexpr std::string_view kCatalogue =
    "[1]\nname=first\nurl=a.png\none=1\ntwo=2\nthree=3\n"
    "[2]\nname=second\nurl=b.png\n"
    "[3]\nname=\xC8\xFD\nurl=c.png\nthree=300\n"
    "[4]\nname=\xBD\xE1\xCA\xF8\n";

// The notice's two expected backgrounds: kTeal while lit, kBlack while dark, compared as
// compose::Colour values against background_colour().
constexpr compose::Colour kTeal = 0x808000;
constexpr compose::Colour kBlack = 0x000000;

// Calls back for every event of one object, before the object sees it.
class EventWatch : public QObject {
 public:
  // Installs itself as a filter on watched, so the callback runs for every event the object gets
  // from then on; Qt drops the filter when the watch is destroyed, so the watch's scope bounds the
  // callbacks.
  EventWatch(QObject* watched, std::function<void(QEvent::Type)> seen) : seen_(std::move(seen)) {
    watched->installEventFilter(this);
  }

 protected:
  // Returning false passes every event on to the watched object unchanged, so the watch only
  // observes.
  bool eventFilter(QObject*, QEvent* event) override {
    seen_(event->type());
    return false;
  }

 private:
  std::function<void(QEvent::Type)> seen_;
};

// The program as start-up builds it, with this file's catalogue.
class Program : public ProgramFixture {
 public:
  // The frame is left at the window system's default.
  Program() : ProgramFixture(kCatalogue) {}

  // findChild searches all descendants by object name; a miss records a failure naming the control
  // but still returns null, so callers must check before use.
  template <class Control = QWidget>
  Control* control(const char* name) {
    auto* found = window().findChild<Control*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // The notice's current background, read after each pointer move in the hover tests.
  compose::Colour notice_colour() { return window().notice_widget()->background_colour(); }

  // Mouse input as the platform delivers it: to the window, which hands it
  // to the control under the pointer.
  void move_to(QPoint point) { QTest::mouseMove(window().windowHandle(), point); }
  // Press and release at the same point make a full click, delivered to the window as the platform
  // would and routed by Qt to the control under the point.
  void press(Qt::MouseButton button, QPoint point) {
    QTest::mousePress(window().windowHandle(), button, {}, point);
    QTest::mouseRelease(window().windowHandle(), button, {}, point);
  }

  // Gives another window the focus, then this one again.
  void switch_away_and_back() {
    // A throwaway 50 by 50 window; waiting until it is active proves the main window really lost
    // activation before it is activated again, and the window is destroyed on return.
    QWidget other;
    other.setGeometry(0, 0, 50, 50);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  }
};

// True for Kind and anything derived from it; used as a plain function pointer in the control
// table.
template <class Kind>
bool is(const QWidget* control) {
  return dynamic_cast<const Kind*>(control) != nullptr;
}

// Tries line edit, push button and colour label in that order; any other kind gives an empty
// string, so the list and the boards are expected to have no text. The notice is read through the
// ColourLabel branch, as SettingsByKind also casts it to ColourLabel.
QString text_of(const QWidget* control) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (const auto* button = qobject_cast<const QPushButton*>(control)) return button->text();
  if (const auto* label = dynamic_cast<const ColourLabel*>(control)) return label->text();
  return {};
}

// Minimum and maximum size are equal, so the window cannot be resized; only minimise, close and
// the system menu are offered.
TEST(MainWindowTest, TheWindowsOwnSettings) {
  Program program;
  MainWindow& window = program.window();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("妙语画坊 -本工具由云朵屋提供"));
  EXPECT_EQ(window.minimumSize(), QSize(531, 521));
  EXPECT_EQ(window.maximumSize(), QSize(531, 521));
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowStaysOnTopHint);
  // The bare window is 0x262626; the list's header keeps the controls' face
  // beside its one visible column.
  const QImage image = window.grab().toImage();
  // Both points are bare window: x=3 is left of the controls, which start at x=8, and x=218 lies
  // between the list's right edge (8+208=216) and the preview board at x=220.
  EXPECT_EQ(image.pixelColor(3, 300).name(), QStringLiteral("#262626"));
  EXPECT_EQ(image.pixelColor(218, 300).name(), QStringLiteral("#262626"));
  const QWidget* header = window.template_list_view()->header();
  // Two pixels in from the header's right end lies past the 200-pixel column inside the 208-pixel
  // view, where the header shows its own face rather than the window's colour.
  const QPoint beside_column = header->mapTo(&window, QPoint(header->width() - 2, header->height() / 2));
  EXPECT_NE(image.pixelColor(beside_column).name(), QStringLiteral("#262626"));
  EXPECT_EQ(window.parentWidget(), nullptr);
}

TEST(MainWindowTest, TheTwelveControls) {
  Program program;
  struct Control {
    const char* name;
    bool (*kind)(const QWidget*);
    QRect place;
    Qt::FocusPolicy focus;
    QString text;
  };
  const QString notice =
      QStringLiteral("本工具由云朵屋提供（yunduowu.example可以点哟），仅供娱乐，禁止作为任何商业用途及非法用途");
  // Each entry gives object name, expected kind, geometry, focus policy and text; an empty text
  // means text_of finds none.
  const Control controls[] = {
      {"超级列表框1", is<TemplateListView>, {8, 8, 208, 216}, Qt::ClickFocus, {}},
      {"标签1", is<ColourLabel>, {8, 232, 208, 16}, Qt::NoFocus, QStringLiteral("第一行文字")},
      {"编辑框1", is<QLineEdit>, {8, 248, 208, 32}, Qt::StrongFocus, {}},
      {"标签2", is<ColourLabel>, {8, 280, 208, 16}, Qt::NoFocus, QStringLiteral("第二行文字")},
      {"编辑框2", is<QLineEdit>, {8, 296, 208, 32}, Qt::StrongFocus, {}},
      {"标签3", is<ColourLabel>, {8, 328, 208, 16}, Qt::NoFocus, QStringLiteral("第三行文字")},
      {"编辑框3", is<QLineEdit>, {8, 344, 208, 32}, Qt::StrongFocus, {}},
      {"按钮1", is<WrappingButton>, {8, 376, 208, 40}, Qt::StrongFocus, QStringLiteral("预览")},
      {"按钮2", is<WrappingButton>, {8, 416, 208, 72}, Qt::StrongFocus, QStringLiteral("保存JPG图片")},
      {"画板2", is<BoardWidget>, {220, 7, 308, 481}, Qt::NoFocus, {}},
      {"标签4", is<NoticeLabelWidget>, {0, 489, 528, 32}, Qt::NoFocus, notice},
      {"画板1", is<BoardWidget>, {569, 0, 400, 800}, Qt::NoFocus, {}},
  };
  // Collects the controls that were found, for the pairwise overlap check below.
  std::vector<QWidget*> seen;
  for (const Control& expected : controls) {
    SCOPED_TRACE(expected.name);
    QWidget* control = program.control(expected.name);
    // control() has already recorded the miss; skipping avoids using a null pointer.
    if (control == nullptr) continue;
    seen.push_back(control);
    EXPECT_TRUE(expected.kind(control));
    EXPECT_EQ(control->parentWidget(), &program.window());
    EXPECT_EQ(control->geometry(), expected.place);
    EXPECT_EQ(control->focusPolicy(), expected.focus);
    EXPECT_EQ(text_of(control), expected.text);
    EXPECT_TRUE(control->isVisibleTo(&program.window()));
    EXPECT_TRUE(control->isEnabled());
  }
  // Each pair is checked once (j starts past i), 66 pairs for twelve controls. Adjacent controls
  // touch without overlapping: 标签1 spans y 232 to 247 and 编辑框1 starts at 248.
  for (std::size_t i = 0; i < seen.size(); ++i) {
    for (std::size_t j = i + 1; j < seen.size(); ++j) {
      EXPECT_FALSE(seen[i]->geometry().intersects(seen[j]->geometry()))
          << seen[i]->objectName().toStdString() << " overlaps " << seen[j]->objectName().toStdString();
    }
  }
  // The work board lies wholly beyond the client area.
  EXPECT_FALSE(program.window().rect().intersects(program.control("画板1")->geometry()));
}

TEST(MainWindowTest, SettingsByKind) {
  Program program;
  struct Label {
    const char* name;
    compose::Colour text, background;
    Qt::Alignment alignment;
  };
  // The three headings share one look; the notice differs only in its black background and centred
  // text.
  for (const Label& expected : {Label{"标签1", 0xFFFFFF, 0x262626, Qt::AlignLeft | Qt::AlignVCenter},
                                Label{"标签2", 0xFFFFFF, 0x262626, Qt::AlignLeft | Qt::AlignVCenter},
                                Label{"标签3", 0xFFFFFF, 0x262626, Qt::AlignLeft | Qt::AlignVCenter},
                                Label{"标签4", 0xFFFFFF, 0x000000, Qt::AlignCenter}}) {
    SCOPED_TRACE(expected.name);
    const auto* label = dynamic_cast<ColourLabel*>(program.control(expected.name));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text_colour(), expected.text);
    EXPECT_EQ(label->background_colour(), expected.background);
    EXPECT_EQ(label->alignment(), expected.alignment);
  }
  // The pointing hand belongs to the notice alone, not to the window around it.
  EXPECT_EQ(program.control("标签4")->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_NE(program.window().cursor().shape(), Qt::PointingHandCursor);

  for (const char* name : {"编辑框1", "编辑框2", "编辑框3"}) {
    SCOPED_TRACE(name);
    const auto* edit = program.control<QLineEdit>(name);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->hasFrame());
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(edit->inputMask().isEmpty());
    EXPECT_EQ(edit->validator(), nullptr);
    // Only the horizontal bits are compared, leaving vertical alignment free.
    EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_TRUE(edit->testAttribute(Qt::WA_InputMethodEnabled));
  }
  for (const char* name : {"按钮1", "按钮2"}) {
    SCOPED_TRACE(name);
    const auto* button = program.control<QPushButton>(name);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
  }

  auto* list = program.control<TemplateListView>("超级列表框1");
  ASSERT_NE(list, nullptr);
  // One 200-pixel column inside the 208-pixel view.
  EXPECT_EQ(list->columnWidth(0), 200);
  // The four hidden cells are kept beside the view, never shown in it.
  EXPECT_EQ(list->model()->columnCount(), 1);
  EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("选择吐槽图片"));
  EXPECT_FALSE(list->header()->isHidden());
  EXPECT_FALSE(list->header()->sectionsClickable());
  EXPECT_FALSE(list->header()->sectionsMovable());
  EXPECT_FALSE(list->isSortingEnabled());
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(list->font().pixelSize(), 16);
  // Equal inactive and active highlights keep a selected row looking the same after the list loses
  // the focus.
  EXPECT_EQ(list->palette().color(QPalette::Inactive, QPalette::Highlight),
            list->palette().color(QPalette::Active, QPalette::Highlight));
}

// The watch records the row count at the first Show event only, so three rows there proves the
// list was filled before the window appeared and that the fourth section adds no row.
TEST(MainWindowTest, StartUpFillsTheListWhileHiddenThenShowsTheWindowCentredWithTheCaretInTheFirstBox) {
  Program program;
  MainWindow& window = program.window();
  int rows_when_shown = -1;
  const EventWatch watch(&window, [&](QEvent::Type type) {
    if (type == QEvent::Show && rows_when_shown < 0) rows_when_shown = window.template_list().row_count();
  });
  EXPECT_EQ(window.template_list().row_count(), 0);
  program.open();

  EXPECT_EQ(rows_when_shown, 3);
  // Row 2 is the third template: its name bytes sit in column 0, and its three= value, 300, in
  // column 4.
  EXPECT_EQ(window.template_list().cell_text(2, 0), "\xC8\xFD");
  EXPECT_EQ(window.template_list().cell_text(2, 4), "300");
  // Filling the list selects nothing and focuses no row.
  EXPECT_EQ(window.template_list().selected_row(), -1);
  EXPECT_EQ(window.template_list_view()->focused_row(), -1);
  EXPECT_EQ(program.focus_name(), QStringLiteral("编辑框1"));
  EXPECT_EQ(program.control<QLineEdit>("编辑框1")->cursorPosition(), 0);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Centres a 537 by 549 rectangle on the primary screen; on a 1920 by 1080 screen at the origin
  // this gives (1383/2, 531/2) = (691, 265) with integer division.
  EXPECT_EQ(window.pos(), QPoint(screen.x() + (screen.width() - 537) / 2, screen.y() + (screen.height() - 549) / 2));
  EXPECT_TRUE(window.isActiveWindow());
  EXPECT_FALSE(window.isMinimized() || window.isMaximized());
}

TEST(MainWindowTest, TabAndShiftTabGoRoundTheFiveTabStops) {
  Program program;
  program.open();
  // Presses the key five times from wherever the focus is and records the focus after each press;
  // five stops form a cycle, so the fifth press returns to 编辑框1. The list, whose focus policy is
  // ClickFocus, is never visited.
  const auto walk = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QStringList visited;
    for (int i = 0; i < 5; ++i) {
      QTest::keyClick(QApplication::focusWidget(), key, modifiers);
      visited << program.focus_name();
    }
    return visited;
  };
  EXPECT_EQ(walk(Qt::Key_Tab, Qt::NoModifier), (QStringList{"编辑框2", "编辑框3", "按钮1", "按钮2", "编辑框1"}));
  EXPECT_EQ(walk(Qt::Key_Backtab, Qt::ShiftModifier), (QStringList{"按钮2", "按钮1", "编辑框3", "编辑框2", "编辑框1"}));
}

TEST(MainWindowTest, EscWithoutModifiersClosesTheWindowFromAnyControl) {
  struct Case {
    const char* focus;
    Qt::KeyboardModifiers modifiers;
    bool closes;
  };
  const Case cases[] = {
      {"编辑框2", Qt::NoModifier, true},     {"编辑框1", Qt::NoModifier, true},
      {"按钮2", Qt::NoModifier, true},       {"超级列表框1", Qt::NoModifier, true},
      {"编辑框2", Qt::ShiftModifier, false}, {"编辑框2", Qt::ControlModifier, false},
      {"编辑框2", Qt::AltModifier, false},   {"按钮1", Qt::ShiftModifier, false},
  };
  // Each case gets a fresh Program, since a closing Esc leaves the window hidden for the rest of
  // the case.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.focus << " modifiers " << c.modifiers.toInt());
    Program program;
    program.open();
    QWidget* focus = program.control(c.focus);
    focus->setFocus(Qt::OtherFocusReason);
    // Typed and selected text in a caption box must not keep a bare Esc from closing the window.
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
      QTest::keyClicks(edit, "abc");
      edit->selectAll();
    }
    QTest::keyClick(focus, Qt::Key_Escape, c.modifiers);
    EXPECT_EQ(program.window().isVisible(), !c.closes);
  }
}

TEST(MainWindowTest, EnterInACaptionBoxNeitherClicksNorMovesTheFocus) {
  Program program;
  program.open();
  QSignalSpy preview(program.control<QPushButton>("按钮1"), &QPushButton::clicked);
  QSignalSpy save(program.control<QPushButton>("按钮2"), &QPushButton::clicked);
  for (const char* name : {"编辑框1", "编辑框2", "编辑框3"}) {
    QWidget* edit = program.control(name);
    edit->setFocus(Qt::OtherFocusReason);
    // Both the main Return key and the keypad Enter are tried in every box.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(program.focus_name(), QString::fromUtf8(name));
  }
  EXPECT_EQ(preview.count(), 0);
  EXPECT_EQ(save.count(), 0);
  // No information box was raised either.
  EXPECT_TRUE(program.shown().empty());
  EXPECT_TRUE(program.window().isVisible());
}

TEST(MainWindowTest, SpaceOnAFocusedButtonClicksIt) {
  Program program;
  program.open();
  auto* preview = program.control<QPushButton>("按钮1");
  QSignalSpy clicked(preview, &QPushButton::clicked);
  preview->setFocus(Qt::TabFocusReason);
  QTest::keyClick(preview, Qt::Key_Space);
  EXPECT_EQ(clicked.count(), 1);
  // No row is chosen, so the Preview routine behind the click says so.
  EXPECT_EQ(program.shown(), std::vector<Text>{"\xC7\xEB\xD1\xA1\xD4\xF1\xCD\xBC\xC6\xAC\xA3\xA1"});  // 请选择图片！
}

TEST(MainWindowTest, TheWindowGivesTheFocusBackToTheControlThatHadIt) {
  Program program;
  program.open();
  // Three tabs from 编辑框1 pass 编辑框2 and 编辑框3 to 按钮1.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(program.focus_name(), QStringLiteral("按钮1"));
  program.switch_away_and_back();
  EXPECT_EQ(program.focus_name(), QStringLiteral("按钮1"));
}

// Scans every pixel of a fresh grab and stops at the first exact match; false if none matches.
bool shows_colour(QWidget* control, const QColor& colour) {
  const QImage image = control->grab().toImage();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y) == colour) return true;
    }
  }
  return false;
}

TEST(MainWindowTest, ACaptionBoxHidesItsSelectionWithoutTheFocus) {
  Program program;
  program.open();
  auto* first = program.control<QLineEdit>("编辑框1");
  auto* second = program.control<QLineEdit>("编辑框2");
  const QColor highlight = first->palette().color(QPalette::Active, QPalette::Highlight);
  QTest::keyClicks(first, "selected");
  first->selectAll();
  ASSERT_TRUE(shows_colour(first, highlight));
  // Once Tab moves the focus on, the selection is no longer painted with the highlight colour.
  QTest::keyClick(first, Qt::Key_Tab);
  EXPECT_FALSE(shows_colour(first, highlight));

  QTest::keyClicks(second, "selected");
  second->selectAll();
  ASSERT_TRUE(shows_colour(second, highlight));
  // Activating another window, rather than moving the focus within this one, must also hide the
  // second box's selection; the other window lives until the test ends.
  QWidget other;
  other.setGeometry(0, 0, 50, 50);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_FALSE(shows_colour(second, highlight));
}

// The list gaining the focus, however it comes, makes no row focused; only
// the user's click on another row, or an arrow key, raises the event.
TEST(MainWindowTest, RowFocusComesOnlyFromTheUsersChoiceOfARow) {
  Program program;
  program.open();
  TemplateListView* list = program.window().template_list_view();
  std::vector<int> seen;  // the selected row each time the event is raised
  QObject::connect(list, &TemplateListView::rowFocused, [&] { seen.push_back(list->selected_row()); });
  QWidget* area = list->viewport();
  const auto centre_of = [&](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };
  const auto nothing_focused = [&] {
    EXPECT_EQ(seen, std::vector<int>{});
    EXPECT_FALSE(list->currentIndex().isValid());
    EXPECT_EQ(list->selected_row(), -1);
  };

  // A click below the three rows gives the list the focus but no current row.
  QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(10, area->height() - 3));  // below the rows
  ASSERT_EQ(program.focus_name(), QStringLiteral("超级列表框1"));
  nothing_focused();
  program.switch_away_and_back();
  ASSERT_EQ(program.focus_name(), QStringLiteral("超级列表框1"));
  nothing_focused();
  for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::OtherFocusReason}) {
    program.control("编辑框1")->setFocus(Qt::OtherFocusReason);
    list->setFocus(reason);
    ASSERT_EQ(program.focus_name(), QStringLiteral("超级列表框1"));
    nothing_focused();
  }

  // The first click on a row raises the event once, with that row already selected.
  QTest::mouseClick(area, Qt::LeftButton, {}, centre_of(0));
  EXPECT_EQ(seen, std::vector<int>{0});
  // Clicking the focused row again, or getting the focus back from another window, raises nothing
  // more.
  QTest::mouseClick(area, Qt::LeftButton, {}, centre_of(0));  // the focused row again
  program.switch_away_and_back();
  EXPECT_EQ(seen, std::vector<int>{0});
  // Down from row 0 focuses row 1, and Up from row 2 later gives 1 again.
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
  QTest::mouseClick(area, Qt::LeftButton, {}, centre_of(2));
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 1}));
}

TEST(MainWindowTest, TheNoticeLightsUnderThePointerAndGoesDarkOnlyOverTheBareWindow) {
  Program program;
  program.open();
  // notice_edge (1, 490) lies just inside the notice, which spans y 489 to 520; row_above_notice
  // (100, 488) lies between 按钮2's bottom at 487 and the notice's top, so it is bare window;
  // right_margin x=530 lies past the notice and the preview board, which both end at 527.
  const QPoint notice(264, 505), notice_edge(1, 490), bare_margin(3, 300), save_button(100, 450),
      preview_board(370, 250), row_above_notice(100, 488), heading(20, 240), list(100, 100), gap_beside_list(218, 100),
      right_margin(530, 100);
  struct Step {
    QPoint to;
    compose::Colour colour;
  };
  // Entering the notice lights it; it stays lit over other controls and goes dark only over bare
  // window. The first step shows that a control alone does not light it.
  const Step steps[] = {
      {save_button, kBlack},      {notice, kTeal},        {bare_margin, kBlack},     {notice_edge, kTeal},
      {save_button, kTeal},       {preview_board, kTeal}, {heading, kTeal},          {list, kTeal},
      {row_above_notice, kBlack}, {notice, kTeal},        {gap_beside_list, kBlack}, {notice, kTeal},
      {right_margin, kBlack},
  };
  // Nothing is lit before the pointer first moves.
  EXPECT_EQ(program.notice_colour(), kBlack);
  for (const Step& step : steps) {
    program.move_to(step.to);
    EXPECT_EQ(program.notice_colour(), step.colour) << step.to.x() << "," << step.to.y();
  }
}

TEST(MainWindowTest, EveryMoveOverTheNoticeRepaintsIt) {
  Program program;
  program.open();
  int paints = 0;
  const EventWatch watch(program.window().notice_widget(), [&](QEvent::Type type) {
    if (type == QEvent::Paint) ++paints;
  });
  // Four one-pixel moves over the notice. A repaint arrives through the event loop, so each move
  // waits up to a second for a new Paint event.
  for (int x = 100; x < 104; ++x) {
    const int before = paints;
    program.move_to(QPoint(x, 500));
    QTRY_VERIFY_WITH_TIMEOUT(paints > before, 1000);
    EXPECT_EQ(program.notice_colour(), kTeal);
  }
}

TEST(MainWindowTest, EachLeftPressOnTheNoticeAsksTheShellOnce) {
  Program program;
  program.open();
  const std::string open = "open http://yunduowu.example";
  const QPoint notice(264, 505);
  QWindow* window = program.window().windowHandle();

  // Only a left press on the notice asks the shell; right and middle presses, and a left press on
  // bare window, add nothing.
  program.press(Qt::LeftButton, notice);
  EXPECT_EQ(program.shell_requests(), std::vector<std::string>{open});
  program.press(Qt::RightButton, notice);
  program.press(Qt::MiddleButton, notice);
  program.press(Qt::LeftButton, QPoint(3, 300));  // the bare window
  EXPECT_EQ(program.shell_requests(), std::vector<std::string>{open});
  // A double-click adds one request, as the expected list shows.
  QTest::mouseDClick(window, Qt::LeftButton, {}, notice);
  EXPECT_EQ(program.shell_requests(), (std::vector<std::string>{open, open}));
  program.press(Qt::LeftButton, notice);
  EXPECT_EQ(program.shell_requests(), (std::vector<std::string>{open, open, open}));

  // The press opens the page at once; where the button is let go changes nothing.
  QTest::mousePress(window, Qt::LeftButton, {}, notice);
  EXPECT_EQ(program.shell_requests().size(), 4u);
  // The press holds the mouse, so moving to bare window and letting go there adds no request.
  QTest::mouseMove(window, QPoint(3, 300));
  QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(3, 300));
  EXPECT_EQ(program.shell_requests().size(), 4u);
  // A move beyond the notice while the press holds the mouse is the window's.
  EXPECT_EQ(program.notice_colour(), kBlack);

  // Keys never reach the notice.
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) QTest::keyClick(QApplication::focusWidget(), key);
  EXPECT_EQ(program.shell_requests().size(), 4u);
}

}  // namespace
}  // namespace miaoyu::app
