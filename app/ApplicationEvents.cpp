#include "app/ApplicationEvents.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace nimbrel {

ApplicationEvents::ApplicationEvents(std::function<void()> onHelpKey, QObject* parent)
    : QObject(parent), m_onHelpKey(std::move(onHelpKey)) {}

bool ApplicationEvents::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Claimed here so that no shortcut of a window takes the key first;
        // the KeyPress that follows is then handled below. F1 is known by its
        // key alone: a modifier held with it still asks for the help.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat()) {
            if (m_onHelpKey)
                m_onHelpKey();
            return true;
        }
        break;
    }
    case QEvent::ToolTip: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->toolTip().isEmpty())
            break;
        const auto* help = static_cast<QHelpEvent*>(event);
        // As rich text the hint wraps within the style's 200 pixels.
        const QString text =
            Qt::mightBeRichText(widget->toolTip())
                ? widget->toolTip()
                : QStringLiteral("<p>") + widget->toolTip().toHtmlEscaped() + QStringLiteral("</p>");
        QToolTip::showText(help->globalPos(), text, widget, QRect(), kHintPauseMs);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nimbrel
