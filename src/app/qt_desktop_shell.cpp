#include "app/qt_desktop_shell.hpp"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace miaoyu::app {

void QtDesktopShell::explore_folder(const std::string& native_folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(native_folder))));
}

void QtDesktopShell::open_address(const std::string& address) {
  QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

}  // namespace miaoyu::app
