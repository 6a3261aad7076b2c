#pragma once

#include <QPixmap>

namespace nimbrel {

// One of the program's pictures (":/nimbrel/NAME"). Read through QImage so
// that it stays out of QPixmapCache: a cached pixmap keeps the cache's flush
// timer running, which wakes a program idling in the tray half a minute
// after it started.
QPixmap Art(const char* name);

// The picture at a given device pixel ratio, for a widget that knows its
// own: above 1 the picture drawn at twice the size, brought to the ratio's
// number of device pixels, so it is as sharp at 1.5 as at 2. Null when the
// program has no such picture.
QPixmap ArtAtRatio(const char* name, qreal ratio);

} // namespace nimbrel
