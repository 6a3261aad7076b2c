// The main window's handlers: buttons, tray menu, updater events, closing.
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>

#include "app/AppDocuments.h"
#include "app/MainWindow.h"
#include "app/TrayIcon.h"
#include "app/WindowActivation.h"
#include "core/InfoBox.h"

namespace nimbrel {

void MainWindow::ConnectTray() {
    TrayIcon* tray = m_tray;
    connect(tray, &TrayIcon::createSignature, this, [this] { Guarded([this] { MainCreateSigBtnClick(); }); });
    connect(tray, &TrayIcon::copySignature, this, [this] { Guarded([this] { CopyBtnClick(); }); });
    connect(tray, &TrayIcon::showWindow, this, [this] { ShowWindowClicked(); });
    connect(tray, &TrayIcon::minimizeWindow, this, [this] { MinimizeWindowClicked(); });
    connect(tray, &TrayIcon::settings, this, [this] { Guarded([this] { ShowSettings(); }); });
    connect(tray, &TrayIcon::checkForUpdates, this,
            [this] { Guarded([this] { CheckForUpdatesClicked(); }); });
    connect(tray, &TrayIcon::exitProgram, this, [this] { ExitClicked(); });
    connect(tray, &TrayIcon::signatureChosen, this,
            [this](int index) { Guarded([this, index] { TraySigClick(index); }); });
    connect(tray, &TrayIcon::clicked, this, [this] { BringForward(); });
    connect(tray, &TrayIcon::availabilityChanged, this, [this] { TrayAvailabilityChanged(); });
}

void MainWindow::MainCreateSigBtnClick() {
    RequestSignature();
}

// Only a copy that reached the clipboard is reported as done.
void MainWindow::CopyBtnClick() {
    if (!m_parts.Clipboard->PutText(m_windowMemo->toPlainText())) {
        m_ctx.Platform.UserInterface.MessageBox(kApplicationTitle, kSigNotCopiedText, MsgIcon::Warning,
                                                MsgButtons::Ok);
        return;
    }
    ShowInfoBox(m_ctx, kSigCopiedText, kSigCopiedValue);
}

void MainWindow::HelpClicked() {
    OpenAppDocument(m_ctx.Platform.UserInterface, m_ctx.AppDir, kHelpFile);
}
void MainWindow::OpenReadme() {
    OpenAppDocument(m_ctx.Platform.UserInterface, m_ctx.AppDir, kReadmeFile);
}
void MainWindow::OpenHistory() {
    OpenAppDocument(m_ctx.Platform.UserInterface, m_ctx.AppDir, kHistoryFile);
}

void MainWindow::ShowWindowClicked() {
    BringForward();
}

void MainWindow::MinimizeWindowClicked() {
    SendToTray();
}

void MainWindow::TrayAppeared() {
    m_tray->SetXEmbedPresent(true);
}

void MainWindow::TrayVanished() {
    m_tray->SetXEmbedPresent(false);
}

void MainWindow::TrayAvailabilityChanged() {
    // The tray's items stand in the window's menu while there is no tray.
    BuildContextMenu();
    if (m_tray->Available()) {
        if (isMinimized() || m_minimizedForTray)
            SendToTray();
    } else if (m_inTray && !isVisible()) {
        // Nothing would be left on screen to bring the window back.
        m_inTray = false;
        showMinimized();
    }
}

void MainWindow::ExitClicked() {
    m_shutdownRequested = true;
    QCoreApplication::quit();
}

void MainWindow::CheckForUpdatesClicked() {
    if (!m_parts.Updater)
        return;
    m_manualUpdateCheck = true;
    m_parts.Updater->StartCheck();
}

void MainWindow::TraySigClick(int index) {
    if (index < 0)
        return;
    nimbrel::TraySigClick(m_ctx, m_signatureMenu, static_cast<std::size_t>(index),
                          [this] { StartWeatherDownload(); });
    m_tray->MirrorSignatureMenu(m_signatureMenu);
}

void MainWindow::UpdaterNoUpdateAvailable() {
    m_ctx.AppSettings.LastUpdateCheck = m_ctx.Platform.WallClock.Today();
    if (m_manualUpdateCheck) {
        m_manualUpdateCheck = false;
        m_ctx.Platform.UserInterface.MessageBox("Information", kLatestVersionText, MsgIcon::Information,
                                                MsgButtons::Ok);
    } else {
        SetStatusText(kNoUpdateStatus);
    }
}

// Every end of a check clears the manual flag: one left standing would put
// up "You have the latest version .." after some later automatic check.
void MainWindow::UpdaterLaterUpgrade() {
    m_manualUpdateCheck = false;
    m_ctx.AppSettings.LastUpdateCheck = m_ctx.Platform.WallClock.Today();
}

// The page is open in the browser; asking again at every weather tick of the
// day would only repeat the question.
void MainWindow::UpdaterUpgradeStarted() {
    m_manualUpdateCheck = false;
    m_ctx.AppSettings.LastUpdateCheck = m_ctx.Platform.WallClock.Today();
}

// A background check only tells the status bar; it is tried again at the
// next weather tick. The user who asked gets a box.
void MainWindow::UpdaterCheckFailed(const std::string& reason) {
    if (m_manualUpdateCheck) {
        m_manualUpdateCheck = false;
        m_ctx.Platform.UserInterface.MessageBox("Error", reason, MsgIcon::Error, MsgButtons::Ok);
    } else {
        SetStatusText("AutoUpdate: " + reason);
    }
}

void MainWindow::SendToTray() {
    if (m_tray->Available()) {
        m_tray->Show();
        m_inTray = true;
        m_minimizedForTray = false;
        hide();
    } else {
        showMinimized();
        m_minimizedForTray = true;
        m_windowSystemMinimized = false;
    }
}

void MainWindow::BringForward() {
    m_minimizedForTray = false;
    WindowActivation::Instance().Activate(*this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_shutdownRequested) {
        event->accept();
        return;
    }
    event->ignore();
    SendToTray();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    m_inTray = false;
    ShowPendingStatus();
    if (m_scheduler)
        m_scheduler->ClockVisibilityChanged();
}

void MainWindow::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    if (m_scheduler)
        m_scheduler->ClockVisibilityChanged();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && event->spontaneous())
        NoteWindowSystemState();
    if (event->type() == QEvent::WindowStateChange) {
        ShowPendingStatus();
        if (m_scheduler)
            m_scheduler->ClockVisibilityChanged();
    }
    // Minimizing sends the window to the tray; deferred, as hiding inside the
    // state change confuses some window managers.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray->Available())
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                SendToTray();
        });
}

// Only the window system's word counts: the toolkit marks the window
// minimized itself at once. A window the window system minimized and then
// restored was taken back by the user and waits for no tray any more; one
// it never minimized (Wayland compositors do not say, sway does not
// minimize at all, not even through XWayland) still waits.
void MainWindow::NoteWindowSystemState() {
    if (isMinimized())
        m_windowSystemMinimized = true;
    else if (m_windowSystemMinimized)
        m_minimizedForTray = m_windowSystemMinimized = false;
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    m_contextMenu->popup(event->globalPos());
}

} // namespace nimbrel
