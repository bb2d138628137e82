#include "app/qt_desktop_shell.hpp"

#include <QDesktopServices>
#include <QUrl>

#include "export/folder_url.hpp"

namespace miaoyu::app {

void QtDesktopShell::explore_folder(const std::string& native_folder) {
  // Already encoded, so Qt never reads the folder's bytes as text.
  const std::string url = exporting::folder_url(native_folder);
  if (!url.empty()) QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode));
}

void QtDesktopShell::open_address(const std::string& address) {
  QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

}  // namespace miaoyu::app
