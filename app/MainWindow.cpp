#include "app/MainWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "app/Art.h"
#include "app/DelayWithMessages.h"
#include "app/ImageButton.h"
#include "app/TrayIcon.h"
#include "app/WindowActivation.h"
#include "core/AppFolders.h"
#include "core/ErrorBoundary.h"
#include "core/InfoBox.h"
#include "core/Settings.h"
#include "core/TemplateCatalogue.h"
#include "mailclients/MailClientOffer.h"

namespace nimbrel {

namespace {

const QColor kWindowColour(1, 72, 178);
// The style sheet in BuildControls repeats this as #011534, the status colour as #013A92 and aqua
// as #00FFFF. Change a colour in both places, or the palette and the style sheet disagree.
const QColor kMemoColour(1, 21, 52);
const QColor kStatusColour(1, 58, 146);
const QColor kAqua(0, 255, 255);

// The client area: the window's 524 x 424 less its frame and title, made
// taller by the room the text memo needs for a six-line signature.
constexpr int kMemoHeight = 100;
constexpr int kClientWidth = 516;
// This comes to 392 + 100 - 41 = 451. The memo starts at 328 and ends at 428, and the 22 pixel
// status bar brings that to 450, so a taller memo has to raise this height too, as it does through
// kMemoHeight.
constexpr int kClientHeight = 392 + kMemoHeight - 41;
constexpr int kStatusHeight = 22;

QLabel* RightAlignedLabel(QWidget* parent, int rightEdge, int top) {
    constexpr int width = 300;
    auto* label = new QLabel(parent);
    // The texts come from the weather service: never markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kAqua);
    label->setPalette(palette);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // A larger desktop font makes the row taller, never cuts the text.
    label->setGeometry(rightEdge - width, top, width, std::max(16, QFontMetrics(font).height()));
    return label;
}

} // namespace

MainWindow::MainWindow(AppContext& ctx, MainViewRelay& relay, ProgramServices& services,
                       MainWindowParts parts, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      m_ctx(ctx), m_relay(relay), m_services(services), m_parts(std::move(parts)),
      m_scheduler(&services.Schedule()) {
    if (!m_parts.Windows || !m_parts.Clipboard)
        throw std::invalid_argument("the main window needs every one of its parts");
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(QString::fromLatin1(kProductTitle));
    BuildControls();
    m_relay.Attach(this);

    m_tray = new TrayIcon(m_parts.TrayAvailable, m_parts.StatusNotifier, this);
    m_tray->OfferUpdateCheck(HasUpdateCheck());
    ConnectTray();
    BuildContextMenu();
    if (m_parts.TrayWatch) {
        connect(m_parts.TrayWatch.get(), &TrayWatcher::appeared, this, [this] { TrayAppeared(); });
        connect(m_parts.TrayWatch.get(), &TrayWatcher::vanished, this, [this] { TrayVanished(); });
    }

    m_services.SetAfterSignatures([this] { OfferMailClientsOnce(); });
    if (m_parts.Updater)
        m_parts.Updater->SetEvents(
            {[this] { Guarded([this] { UpdaterNoUpdateAvailable(); }); },
             [this] { Guarded([this] { UpdaterLaterUpgrade(); }); },
             [this] { Guarded([this] { UpdaterUpgradeStarted(); }); },
             [this](const std::string& reason) { Guarded([this, reason] { UpdaterCheckFailed(reason); }); }});
}

// The services outlive the window: nothing of theirs may call it any more.
MainWindow::~MainWindow() {
    m_relay.Detach(this);
    if (m_parts.Updater)
        m_parts.Updater->SetEvents({});
    m_services.SetAfterSignatures({});
    m_scheduler = nullptr;
}

void MainWindow::BuildControls() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kWindowColour);
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    // Colours of the texts as a style sheet: the application's hint style
    // sheet would otherwise put the style's own text colours over palettes.
    setStyleSheet(
        QStringLiteral("QLabel#ProgLabel, #StatusBar1 QLabel { color: white; }"
                       " QLabel#LocationLBL, QLabel#TempLBL { color: #00FFFF; font-weight: bold; }"
                       " QPlainTextEdit#WindowMemo { color: white; background-color: #011534; border: none; }"
                       " QPlainTextEdit#WindowMemo:focus { border: 2px solid #FFFF80; }"
                       " #StatusBar1 { background-color: #013A92; }"));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);

    m_sidePicture = new QLabel(client);
    m_sidePicture->setObjectName(QStringLiteral("Image2"));
    m_sidePicture->setGeometry(8, 8, 105, 273);
    m_sidePicture->setPixmap(Art("side.png"));

    m_mainScreenImage = new QLabel(client);
    m_mainScreenImage->setObjectName(QStringLiteral("MainScreenImage"));
    m_mainScreenImage->setGeometry(128, 8, 384, 320);
    m_mainScreenImage->setPixmap(Art("main.png"));

    m_mainCreateSigBtn = new ImageButton(Art("button_create.png"), true, client);
    m_mainCreateSigBtn->setObjectName(QStringLiteral("MainCreateSigBtn"));
    m_mainCreateSigBtn->setGeometry(16, 16, 89, 73);
    m_mainCreateSigBtn->setText(QStringLiteral("&Create Sig"));
    m_mainCreateSigBtn->setToolTip(QStringLiteral("Download the weather and create a new signature now."));
    connect(m_mainCreateSigBtn, &QAbstractButton::clicked, this,
            [this] { Guarded([this] { MainCreateSigBtnClick(); }); });

    m_settingsButton = new ImageButton(Art("button_settings.png"), true, client);
    m_settingsButton->setObjectName(QStringLiteral("IBtn1"));
    m_settingsButton->setGeometry(24, 104, 76, 81);
    m_settingsButton->setText(QStringLiteral("&Settings"));
    m_settingsButton->setToolTip(
        QStringLiteral("Change the station, the signature and the program's settings."));
    connect(m_settingsButton, &QAbstractButton::clicked, this,
            [this] { Guarded([this] { ShowSettings(); }); });

    m_helpButton = new ImageButton(Art("button_help.png"), true, client);
    m_helpButton->setObjectName(QStringLiteral("IBtn3"));
    m_helpButton->setGeometry(16, 192, 89, 81);
    m_helpButton->setText(QStringLiteral("&Help"));
    m_helpButton->setToolTip(QStringLiteral("Open the Nimbrel help (F1)."));
    connect(m_helpButton, &QAbstractButton::clicked, this, [this] { Guarded([this] { HelpClicked(); }); });

    m_copyBtn = new ImageButton(Art("button_copy.png"), false, client);
    m_copyBtn->setObjectName(QStringLiteral("CopyBtn"));
    m_copyBtn->setGeometry(16, 284, 88, 42);
    m_copyBtn->setText(QStringLiteral("C&opy Sig"));
    m_copyBtn->setToolTip(QStringLiteral("Copy the text signature to the clipboard."));
    connect(m_copyBtn, &QAbstractButton::clicked, this, [this] { Guarded([this] { CopyBtnClick(); }); });

    m_progLabel = new QLabel(client);
    m_progLabel->setObjectName(QStringLiteral("ProgLabel"));
    m_progLabel->setGeometry(384, 296, 124, std::max(16, m_progLabel->fontMetrics().height()));
    m_progLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_locationLbl = RightAlignedLabel(client, 492, 40);
    m_locationLbl->setObjectName(QStringLiteral("LocationLBL"));
    m_tempLbl = RightAlignedLabel(client, 488, 56);
    m_tempLbl->setObjectName(QStringLiteral("TempLBL"));

    m_windowMemo = new QPlainTextEdit(client);
    m_windowMemo->setObjectName(QStringLiteral("WindowMemo"));
    m_windowMemo->setReadOnly(true);
    m_windowMemo->setAccessibleName(QStringLiteral("Text signature"));
    m_windowMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_windowMemo->setFrameShape(QFrame::NoFrame);
    // A six-line signature in the desktop's font fits above the horizontal
    // scroll bar, inside the focus frame; a larger font makes the memo, and
    // the window, taller.
    m_windowMemo->document()->setDocumentMargin(2);
    constexpr int memoChrome = 2 * 2 + 9 + 2 * 2 + 2; // margins, scroll bar, focus frame, spare
    const int memoHeight = std::max(kMemoHeight, 6 * m_windowMemo->fontMetrics().lineSpacing() + memoChrome);
    m_windowMemo->setGeometry(8, 328, 500, memoHeight);
    // Scroll bars in the memo's own colours, not the style's light grey.
    const QString bars =
        QStringLiteral("QScrollBar { background: #011534; border: none; }"
                       " QScrollBar:horizontal { height: 9px; } QScrollBar:vertical { width: 9px; }"
                       " QScrollBar::handle { background: #2F5FA8; border-radius: 4px; }"
                       " QScrollBar::handle:horizontal { min-width: 24px; }"
                       " QScrollBar::handle:vertical { min-height: 24px; }"
                       " QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
                       " QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
    m_windowMemo->horizontalScrollBar()->setStyleSheet(bars);
    m_windowMemo->verticalScrollBar()->setStyleSheet(bars);
    QPalette memo = m_windowMemo->palette();
    memo.setColor(QPalette::Base, kMemoColour);
    memo.setColor(QPalette::Text, Qt::white);
    m_windowMemo->setPalette(memo);

    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    // The bar grows with the desktop font, and the window with it.
    const int statusHeight = std::max(kStatusHeight, bar->fontMetrics().height() + 6);
    bar->setFixedHeight(statusHeight);
    setFixedSize(kClientWidth, kClientHeight - kMemoHeight - kStatusHeight + memoHeight + statusHeight);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, kStatusColour);
    barPalette.setColor(QPalette::WindowText, Qt::white);
    bar->setPalette(barPalette);
    bar->setAutoFillBackground(true);
    m_clockPanel = new QLabel(bar);
    m_clockPanel->setTextFormat(Qt::PlainText);
    m_clockPanel->setObjectName(QStringLiteral("ClockPanel"));
    m_clockPanel->setFixedWidth(
        std::max(100, m_clockPanel->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 PM")) + 12));
    m_statusPanel = new QLabel(bar);
    m_statusPanel->setTextFormat(Qt::PlainText);
    m_statusPanel->setObjectName(QStringLiteral("StatusPanel"));
    bar->addWidget(m_clockPanel);
    bar->addWidget(m_statusPanel, 1);

    // A Wayland compositor places windows itself.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && !WindowActivation::NeedsToken()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }
}

void MainWindow::BuildContextMenu() {
    // Linux has no window menu for a program to extend: "Readme" and
    // "History" live in the window's context menu. The tray menu's items join
    // them, so a keyboard user (the Menu key) reaches every one of them.
    m_contextMenu = std::make_unique<QMenu>();
    m_contextMenu->setObjectName(QStringLiteral("WindowMenu"));
    QAction* readme = m_contextMenu->addAction(QStringLiteral("Readme"));
    readme->setObjectName(QStringLiteral("Readme1"));
    connect(readme, &QAction::triggered, this, [this] { OpenReadme(); });
    QAction* history = m_contextMenu->addAction(QStringLiteral("History"));
    history->setObjectName(QStringLiteral("History1"));
    connect(history, &QAction::triggered, this, [this] { OpenHistory(); });
    m_contextMenu->addSeparator();
    m_contextMenu->addActions(m_tray->PopupMenu()->actions());
}

void MainWindow::FormCreate(bool startMinimized, bool settingsLoaded) {
    try {
        CreateSigsFolder(m_ctx);

        if (!settingsLoaded)
            LoadSettings(m_ctx);
        // Only in memory: the first run starts in the tray, and the settings
        // dialog it offers then shows the option ticked.
        if (m_ctx.FirstRun)
            m_ctx.AppSettings.StartMin = true;
        SeedCatalogue(m_ctx);
        // The window may have been built a while ago, behind the splash: the
        // clock starts over with the minute timers, so that every fourth
        // refresh of the status line comes right after their ticks, and in
        // the same wake where no clock is shown.
        m_services.ClockTimer().Reset();
        ApplySettings();
        RebuildSignatureMenu();
        setWindowTitle(QString::fromLatin1(kProductTitle));
        m_progLabel->setText(QString::fromLatin1(kProductTitle));
        if (m_ctx.AppSettings.SigOnStart) {
            m_ctx.Requests.StartupDownloadPending = true;
            StartWeatherDownload();
        }
        if (m_ctx.AppSettings.StartMin || startMinimized) {
            m_startHidden = true;
            SendToTray();
        }
        if (m_ctx.FirstRun) {
            m_mailClientOfferPending = true;
            FirstRunQuestion();
        }
    } catch (const std::exception& error) {
        m_progLabel->setText(QString::fromLatin1(kProductTitle));
        // The switch belongs to the start, not to the steps skipped here.
        if (startMinimized && !m_startHidden) {
            m_startHidden = true;
            SendToTray();
        }
        m_ctx.Platform.UserInterface.ReportError(error.what());
    }
}

void MainWindow::FirstRunQuestion() {
    if (m_beforeQuestion)
        m_beforeQuestion();
    const MsgAnswer answer = m_ctx.Platform.UserInterface.MessageBox("Confirm", kFirstRunQuestion,
                                                                     MsgIcon::Question, MsgButtons::OkCancel);
    if (answer == MsgAnswer::Ok)
        ShowSettings();
    // Cleared whichever answer was given, and only after the settings have closed. Until then
    // ThenOfferMailClients holds its offer back.
    m_ctx.FirstRun = false;
    m_startHidden = false;
    BringForward();
}

// A first run ends with its first signatures made after the settings closed:
// then the mail clients found are offered, from the event loop rather than
// from inside the download that made the signatures.
void MainWindow::OfferMailClientsOnce() {
    if (!m_mailClientOfferPending || m_ctx.FirstRun)
        return;
    m_mailClientOfferPending = false;
    // From the event loop, not from inside the download; and only once
    // "New Sig Created!", which follows the signatures, is closed: the
    // offer's box would otherwise open on top of it.
    QTimer::singleShot(0, this, [this] {
        AfterInfoBoxCloses([this] {
            QTimer::singleShot(0, this, [this] { Guarded([this] { OfferMailClientSetUp(m_ctx); }); });
        });
    });
}

void MainWindow::ApplySettings() {
    m_scheduler->ApplySettings();
}

void MainWindow::RebuildSignatureMenu() {
    // The qualified name is needed: inside the class the plain one finds this method. The tray
    // reports a choice as an index that TraySigClick looks up in m_signatureMenu, so the tray's
    // copy must be refreshed whenever this menu changes.
    nimbrel::RebuildSignatureMenu(m_ctx, m_signatureMenu);
    m_tray->MirrorSignatureMenu(m_signatureMenu);
}

void MainWindow::StartWeatherDownload() {
    m_services.Download().StartWeatherDownload();
}

void MainWindow::RequestSignature() {
    nimbrel::RequestSignature(m_ctx, [this] { StartWeatherDownload(); });
}

void MainWindow::ShowSettings() {
    // The window is passed as the dialog's host, through which the dialog applies settings,
    // rebuilds the menu and starts downloads.
    nimbrel::ShowSettings(m_ctx, *this, this);
}

void MainWindow::DelayWithMessages(std::chrono::milliseconds duration) {
    // The cast holds up to 2147483647 ms, a little under 25 days; a longer duration does not fit.
    nimbrel::DelayWithMessages(m_ctx.Platform.WallClock, static_cast<std::int32_t>(duration.count()));
}

void MainWindow::Guarded(const std::function<void()>& handler) {
    nimbrel::Guarded(m_ctx.Platform.UserInterface, handler);
}

// A hidden or minimized window keeps the text for later: setting it would lay
// out the status bar again, and on some platforms repaint it, unseen.
void MainWindow::SetStatusText(const std::string& text) {
    // Text and time are recorded even when nothing can be shown, so StatusTextSetAtMs tells when
    // the text was set, not when it appeared.
    m_statusText = QString::fromStdString(text);
    m_statusSetAtMs = m_ctx.Platform.WallClock.TickMs();
    ShowPendingStatus();
}

// Also called from showEvent and changeEvent, which is how a text set while the window was hidden
// reaches the panel. Only the last such text is shown.
void MainWindow::ShowPendingStatus() {
    if (HasClock())
        m_statusPanel->setText(m_statusText);
}

bool MainWindow::HasClock() const {
    // Both tests are needed, as Qt still counts a minimized window as visible. ShowsStatus gives
    // the same answer.
    return isVisible() && !isMinimized();
}

void MainWindow::SetClockText(const std::string& text) {
    m_clockPanel->setText(QString::fromStdString(text));
}

void MainWindow::ShowWeather(const std::string& cityState, const WeatherReport& report) {
    m_locationLbl->setText(QString::fromStdString(cityState));
    m_tempLbl->setText(QString::fromStdString(report.Temperature));
    QString hint = QString::fromStdString(TrayHint(cityState, report));
    // The tray hint gets plain line feeds: "a\r\nb" becomes "a\nb".
    hint.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_tray->SetHint(hint);
}

void MainWindow::ShowSignatureText(const std::vector<std::string>& lines) {
    QStringList text;
    for (const std::string& line : lines)
        text << QString::fromStdString(line);
    // Replaces the whole memo, and an empty list clears it. CopyBtnClick takes its text from the
    // memo, so what is set here is also what reaches the clipboard.
    m_windowMemo->setPlainText(text.join(QLatin1Char('\n')));
}

QString MainWindow::StatusText() const {
    // Taken from the stored text, since the panel may still show an older one while the window is
    // hidden.
    return m_statusText;
}
QString MainWindow::ClockText() const {
    return m_clockPanel->text();
}
QString MainWindow::SignatureText() const {
    return m_windowMemo->toPlainText();
}

} // namespace nimbrel
