#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace nimbrel {

// A button that is only its picture. Pressed, and with hoverShift also while
// the mouse is over it, the picture sits 1 pixel down and right; hovering
// then shows the program's own pointer. Space, Return and Enter press it; a
// frame shows whenever it has the focus. Its text (never drawn: the picture
// carries the caption) names it for screen readers and holds its mnemonic.
class ImageButton final : public QAbstractButton {
    Q_OBJECT
  public:
    ImageButton(const QPixmap& picture, bool hoverShift, QWidget* parent = nullptr);

    QSize sizeHint() const override { return m_picture.deviceIndependentSize().toSize(); }
    // Whether the picture is drawn shifted right now.
    bool Shifted() const { return isDown() || (m_hoverShift && m_hovered); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPixmap m_picture;
    bool m_hoverShift;
    bool m_hovered = false;
};

} // namespace nimbrel
