#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "app/TextClipboard.h"

class QSocketNotifier;

namespace nimbrel {

class WaylandSession;

// Puts text on the desktop's clipboard and says whether it got there.
//
// A Wayland compositor takes the selection only from the client that has
// the keyboard focus, and a program in the tray has none. Where the
// compositor offers the data-control protocol (wlroots compositors such as
// sway, KWin) the text goes through the program's own connection, which
// needs no focus, also when the toolkit runs on XWayland; the connection
// then serves the text to whoever pastes until another program replaces
// it. Elsewhere the toolkit's clipboard is used; on Wayland a small window
// of the program first takes the focus for the copy, with the activation
// token the tray host handed over.
class ClipboardWriter final : public QObject, public TextClipboard {
    Q_OBJECT
  public:
    explicit ClipboardWriter(QObject* parent = nullptr);
    ~ClipboardWriter() override;

    bool PutText(const QString& text) override;

  private:
    bool PutThroughToolkit(const QString& text);
    void OnSessionReadable();

    std::unique_ptr<WaylandSession> m_session;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace nimbrel
