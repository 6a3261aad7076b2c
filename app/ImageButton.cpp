#include "app/ImageButton.h"

#include <QCursor>
#include <QKeyEvent>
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

// Pale yellow: at least 3:1 against the window's blue and the artwork.
const QColor kFocusFrame(255, 255, 128);
constexpr int kFocusFrameWidth = 2;

} // namespace

ImageButton::ImageButton(const QPixmap& picture, bool hoverShift, QWidget* parent)
    : QAbstractButton(parent), m_picture(picture), m_hoverShift(hoverShift) {
    setFixedSize(m_picture.deviceIndependentSize().toSize());
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

// The focus frame is drawn whatever brought the focus here (the keyboard, the
// window's activation, a box that closed): a keyboard user must always see
// which button Space or Return will press.
void ImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int shift = Shifted() ? 1 : 0;
    painter.drawPixmap(QPointF(shift, shift), m_picture);
    if (hasFocus()) {
        QPen pen(kFocusFrame, kFocusFrameWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        const qreal inset = kFocusFrameWidth / 2.0;
        painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
}

void ImageButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !event->isAutoRepeat() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ImageButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    if (m_hoverShift)
        setCursor(HoverCursor());
    update();
    QAbstractButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    if (m_hoverShift)
        unsetCursor();
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace nimbrel
