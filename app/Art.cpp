#include "app/Art.h"

#include <QGuiApplication>
#include <QImage>
#include <QString>

namespace nimbrel {

namespace {

constexpr qreal kHighDensity = 2.0;

QImage ReadArt(const QString& file) {
    return QImage(QStringLiteral(":/nimbrel/") + file);
}

} // namespace

// On a screen of more than one device pixel per logical pixel the picture
// drawn at twice the size is taken, so the art stays as sharp as the text.
QPixmap Art(const char* name) {
    const QString file = QString::fromLatin1(name);
    if (qGuiApp && qGuiApp->devicePixelRatio() > 1.0 && file.endsWith(QLatin1String(".png"))) {
        QImage sharp = ReadArt(file.chopped(4) + QStringLiteral("@2x.png"));
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(kHighDensity);
            return QPixmap::fromImage(sharp);
        }
    }
    return QPixmap::fromImage(ReadArt(file));
}

QPixmap ArtAtRatio(const char* name, qreal ratio) {
    const QString file = QString::fromLatin1(name);
    const QImage plain = ReadArt(file);
    if (plain.isNull() || ratio <= 1.0)
        return QPixmap::fromImage(plain);
    QImage source;
    if (file.endsWith(QLatin1String(".png")))
        source = ReadArt(file.chopped(4) + QStringLiteral("@2x.png"));
    if (source.isNull())
        source = plain;
    const QSize device = (QSizeF(plain.size()) * ratio).toSize();
    if (source.size() != device)
        source = source.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    source.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(source);
}

} // namespace nimbrel
