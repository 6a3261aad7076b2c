/*
 * A button drawn as a bare picture, with its size fixed to that picture. The event handlers record
 * hover and the way focus arrived, and paintEvent draws from that state.
 */
#include "app/ImageButton.h"

#include <QCursor>
#include <QFocusEvent>
#include <QPainter>

#include "app/Art.h"

namespace nimbrel {

namespace {

// The "CUR" pointer; its hot spot is the arrow's tip.
const QCursor& HoverCursor() {
    // Created at first use, as a pixmap needs the running application.
    static const QCursor cursor(Art("cursor.png"), 1, 1);
    return cursor;
}

} // namespace

ImageButton::ImageButton(const QPixmap& picture, bool hoverShift, QWidget* parent)
    : QAbstractButton(parent), m_picture(picture), m_hoverShift(hoverShift) {
    setFixedSize(m_picture.size());
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The widget keeps its size, so a shifted picture loses its last row and column.
    const int shift = Shifted() ? 1 : 0;
    painter.drawPixmap(shift, shift, m_picture);
    if (hasFocus() && m_keyboardFocus) {
        QPen pen(QColor(0, 255, 255), 1, Qt::DotLine);
        painter.setPen(pen);
        // A one-pixel outline reaches one pixel beyond its rectangle, so this keeps the right and
        // bottom edges visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ImageButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    if (m_hoverShift)
        setCursor(HoverCursor());
    update();
    QAbstractButton::enterEvent(event);
}

void ImageButton::focusInEvent(QFocusEvent* event) {
    // Only focus gained by Tab or Shift+Tab shows the dotted frame.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ImageButton::focusOutEvent(QFocusEvent* event) {
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void ImageButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    if (m_hoverShift)
        unsetCursor();
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace nimbrel
