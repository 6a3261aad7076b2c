/*
 * Opens a program document through QDesktopServices; folder and name are joined as they stand, so
 * appDir must end in a slash.
 */
#include "app/AppDocuments.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace nimbrel {

void OpenAppDocument(const std::string& appDir, const char* fileName) {
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QString::fromStdString(appDir) + QString::fromLatin1(fileName)));
}

} // namespace nimbrel
