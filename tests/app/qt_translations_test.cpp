/*
 * Checks install_qt_translations. For a locale Qt has translations for, Qt's own texts follow that
 * locale while the returned object lives: the information box's OK button and a line edit's
 * standard context menu. An Arabic locale keeps the layout left to right, and a locale without
 * translations yields null and keeps English.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

#include "app/start_up.hpp"

namespace miaoyu::app {
namespace {

// The button of an information box and the entries of a caption box's
// context menu, as Qt words them now.
QString ok_button_text() {
  // A box built only to read the text Qt gives its Ok button under the current translations.
  QMessageBox box(QMessageBox::NoIcon, {}, {}, QMessageBox::Ok);
  return box.button(QMessageBox::Ok)->text();
}

QStringList context_menu_texts() {
  QLineEdit edit;
  const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList texts;
  for (const QAction* action : menu->actions()) {
    // Separators are skipped, and any shortcut after the tab is cut, so only the entry's label
    // remains.
    if (!action->isSeparator()) texts << action->text().section(QLatin1Char('\t'), 0, 0);
  }
  return texts;
}

TEST(QtTranslationsTest, QtsOwnTextsComeInTheDesktopsLanguage) {
  struct Case {
    QLocale locale;
    QString ok;
    QStringList menu;
  };
  const Case cases[] = {
      {QLocale(QLocale::Chinese, QLocale::China),
       QStringLiteral("确定"),
       {QStringLiteral("撤消(&U)"), QStringLiteral("重做(&R)"), QStringLiteral("剪切(&T)"), QStringLiteral("复制(&C)"),
        QStringLiteral("粘贴(&P)"), QStringLiteral("删除"), QStringLiteral("全选")}},
      {QLocale(QLocale::English, QLocale::UnitedStates),
       QStringLiteral("OK"),
       {QStringLiteral("&Undo"), QStringLiteral("&Redo"), QStringLiteral("Cu&t"), QStringLiteral("&Copy"),
        QStringLiteral("&Paste"), QStringLiteral("Delete"), QStringLiteral("Select All")}},
  };
  for (const Case& c : cases) {
    // The result lives only for one iteration, so each case starts from untranslated English, and
    // after the loop OK is back.
    const auto translations = install_qt_translations(c.locale);
    EXPECT_EQ(ok_button_text(), c.ok) << c.locale.name().toStdString();
    EXPECT_EQ(context_menu_texts(), c.menu) << c.locale.name().toStdString();
  }
  // Gone with the translations.
  EXPECT_EQ(ok_button_text(), QStringLiteral("OK"));
}

TEST(QtTranslationsTest, ARightToLeftLanguageKeepsTheLayoutLeftToRight) {
  const auto translations = install_qt_translations(QLocale(QLocale::Arabic, QLocale::Egypt));
  ASSERT_NE(translations, nullptr);
  // Lets pending events be handled before the layout direction is read.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
  EXPECT_NE(ok_button_text(), QStringLiteral("OK"));
}

TEST(QtTranslationsTest, ALanguageQtHasNoTranslationForKeepsItsEnglish) {
  // Null means nothing was installed, so Qt's texts stay English.
  EXPECT_EQ(install_qt_translations(QLocale(QLocale::Welsh, QLocale::UnitedKingdom)), nullptr);
  EXPECT_EQ(ok_button_text(), QStringLiteral("OK"));
}

}  // namespace
}  // namespace miaoyu::app
