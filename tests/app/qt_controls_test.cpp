// The Qt faces of the interfaces the routines call: the caption boxes'
// encoding, the information box as the user sees it, and the shell requests
// as addresses the desktop's opener gets.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <array>
#include <memory>

#include "app/qt_caption_boxes.hpp"
#include "app/qt_desktop_shell.hpp"
#include "app/qt_information_box.hpp"
#include "export/folder_url.hpp"

namespace miaoyu::app {
namespace {

TEST(QtCaptionBoxesTest, EachBoxReadsAsGbkWithFourByteSequencesForWhatGbkLacks) {
  std::array<std::unique_ptr<QLineEdit>, 3> edits;
  std::array<QLineEdit*, 3> boxes{};
  for (std::size_t i = 0; i < edits.size(); ++i) {
    edits[i] = std::make_unique<QLineEdit>();
    boxes[i] = edits[i].get();
  }
  const QtCaptionBoxes captions(boxes);
  boxes[0]->setText(QStringLiteral("妙语 A&B"));
  boxes[1]->setText(QString::fromUcs4(U"\U0001F600\u20AC\U00020000"));
  EXPECT_EQ(captions.caption(1), "\xC3\xEE\xD3\xEF A&B");
  // The emoji and the ideograph of plane 2 as GB18030 four-byte sequences; the
  // euro sign is GBK's byte 0x80.
  EXPECT_EQ(captions.caption(2), "\x94\x39\xFC\x36\x80\x95\x32\x82\x36");
  EXPECT_EQ(captions.caption(3), "");
  EXPECT_EQ(captions.caption(0), "");
  EXPECT_EQ(captions.caption(4), "");
}

TEST(QtInformationBoxTest, ShowsTheTextInAModalBoxWithOneOkButtonAndReturnsWhenClosed) {
  struct Seen {
    bool found = false;
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::Warning;
    QList<QAbstractButton*>::size_type buttons = 0;
    QString button;
    Qt::WindowModality modality = Qt::NonModal;
    bool has_parent = true;
  } seen;
  QTimer::singleShot(0, [&] {
    QMessageBox* box = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible() && qobject_cast<QMessageBox*>(window) != nullptr)
        box = qobject_cast<QMessageBox*>(window);
    }
    if (box == nullptr) return;
    seen = {QApplication::activeModalWidget() == box,
            box->windowTitle(),
            box->text(),
            box->textFormat(),
            box->icon(),
            box->buttons().size(),
            box->buttons().isEmpty() ? QString() : box->buttons().front()->text(),
            box->windowModality(),
            box->parentWidget() != nullptr};
    box->button(QMessageBox::Ok)->click();
  });
  QtInformationBox box;
  box.show_information("\xB5\xBC\xB3\xF6\xB3\xC9\xB9\xA6 <b>&amp;</b>");  // 导出成功 <b>&amp;</b>
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.title, QStringLiteral("信息："));
  EXPECT_EQ(seen.text, QStringLiteral("导出成功 <b>&amp;</b>"));
  EXPECT_EQ(seen.format, Qt::PlainText);
  EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
  EXPECT_EQ(seen.buttons, 1);
  EXPECT_EQ(seen.modality, Qt::ApplicationModal);
  EXPECT_FALSE(seen.has_parent);
}

class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> urls;

 public slots:
  void open(const QUrl& url) { urls << url; }
};

TEST(QtDesktopShellTest, AFolderGoesAsAFileAddressAndAWebAddressAsItIs) {
  UrlRecorder recorder;
  for (const char* scheme : {"file", "http"})
    QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
  QtDesktopShell shell;
  const std::string folder = "/tmp/a folder/\xE5\xA6\x99#%";  // UTF-8 on disk: 妙
  // Not UTF-8 (GBK, as unpacked from a Windows archive), and deeper than
  // any path the system spells out: Qt must pass the bytes on untouched.
  std::string deep;
  while (deep.size() <= 4096) deep += "/\xC3\xEE\xD3\xEF";
  const std::string others[] = {"/tmp/\xC3\xEE\xD3\xEF \xBB\xAD\xB7\xBB", deep};
  shell.explore_folder(folder);
  shell.open_address("http://yunduowu.example");
  for (const std::string& other : others) shell.explore_folder(other);
  for (const char* scheme : {"file", "http"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));

  ASSERT_EQ(recorder.urls.size(), 4);
  EXPECT_EQ(recorder.urls[0].scheme(), QStringLiteral("file"));
  EXPECT_EQ(recorder.urls[0].toLocalFile().toStdString(), folder);
  EXPECT_EQ(recorder.urls[1], QUrl(QStringLiteral("http://yunduowu.example")));
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(recorder.urls[2 + i].isValid());
    EXPECT_EQ(recorder.urls[2 + i].toEncoded().toStdString(), exporting::folder_url(others[i]));
  }
}

}  // namespace
}  // namespace miaoyu::app

#include "qt_controls_test.moc"
