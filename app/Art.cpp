/*
 * Loads a picture from the Qt resources; a name that cannot be read yields a null pixmap.
 */
#include "app/Art.h"

#include <QImage>
#include <QString>

namespace nimbrel {

QPixmap Art(const char* name) {
    return QPixmap::fromImage(QImage(QStringLiteral(":/nimbrel/") + QString::fromLatin1(name)));
}

} // namespace nimbrel
