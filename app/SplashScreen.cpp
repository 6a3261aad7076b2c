/*
 * Builds a fixed-size splash window with a title label over a picture, and ties the application's
 * busy pointer to it. The constructor sets the pointer, and hiding or destroying the window gives
 * it back, whichever comes first. Activation changes are watched so that losing the focus is
 * reported by a signal.
 */
#include "app/SplashScreen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "app/Art.h"
#include "app/WindowActivation.h"

namespace nimbrel {

namespace {
constexpr int kSplashWidth = 380;
constexpr int kSplashHeight = 112;
} // namespace

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("LoadingFrm"));
    setFixedSize(kSplashWidth, kSplashHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("SplashImage"));
    picture->setGeometry(0, 0, kSplashWidth, kSplashHeight);
    picture->setPixmap(Art("splash.png"));

    m_progLabel = new QLabel(this);
    m_progLabel->setObjectName(QStringLiteral("ProgLabel"));
    m_progLabel->setGeometry(40, 72, 297, 13);
    m_progLabel->setAlignment(Qt::AlignCenter);
    m_progLabel->setAttribute(Qt::WA_TranslucentBackground);
    QPalette text = m_progLabel->palette();
    text.setColor(QPalette::WindowText, Qt::white);
    m_progLabel->setPalette(text);
    QFont font = m_progLabel->font();
    font.setItalic(true);
    font.setPixelSize(11);
    m_progLabel->setFont(font);

    // A Wayland compositor places windows itself.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Half the splash size is taken off the screen's centre to get the top left corner: a 1920 x
    // 1080 screen at the origin has its centre at (959, 539), which puts the window at (769, 483).
    if (screen && !WindowActivation::NeedsToken())
        move(screen->geometry().center() - QPoint(kSplashWidth / 2, kSplashHeight / 2));
    // Qt keeps override cursors on a stack, so this one needs exactly one restore; m_busyPointer
    // remembers that it is still due.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_busyPointer = true;
}

SplashScreen::~SplashScreen() {
    RestorePointer();
}

// The pointer is normal again the moment the splash goes, not when Qt gets
// round to deleting it.
void SplashScreen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    RestorePointer();
}

void SplashScreen::RestorePointer() {
    if (!m_busyPointer)
        return;
    // Cleared so that the destructor, running after hideEvent, does not take a cursor set by other
    // code off the stack.
    m_busyPointer = false;
    QApplication::restoreOverrideCursor();
}

void SplashScreen::SetTitle(const QString& title) {
    m_progLabel->setText(title);
}

QString SplashScreen::Title() const {
    return m_progLabel->text();
}

void SplashScreen::ShowNow() {
    show();
    // repaint() draws at once, where update() would wait for the event loop.
    repaint();
}

void SplashScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // A window that has not been active yet reports nothing. Clearing the flag gives one signal
    // for each change from active to inactive.
    if (isActiveWindow()) {
        m_wasActive = true;
    } else if (m_wasActive) {
        m_wasActive = false;
        emit deactivated();
    }
}

} // namespace nimbrel
