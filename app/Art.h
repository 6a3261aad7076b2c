#pragma once

#include <QPixmap>

namespace nimbrel {

// One of the program's pictures (":/nimbrel/NAME"). Read through QImage so
// that it stays out of QPixmapCache: a cached pixmap keeps the cache's flush
// timer running, which wakes a program idling in the tray half a minute
// after it started.
QPixmap Art(const char* name);

} // namespace nimbrel
