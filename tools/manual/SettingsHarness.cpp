// A small stand-in for the main window, to try the settings dialog by hand
// (or under Xvfb) with the real store, download, scheduler and generator:
// a "Settings" button, the status bar, the weather and the text signature.
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <iostream>

#include "app/QtUi.h"
#include "app/SettingsDialog.h"
#include "core/ActiveTemplate.h"
#include "core/Settings.h"
#include "core/TemplateCatalogue.h"
#include "core/Updater.h"
#include "platform/LinuxSystemState.h"
#include "platform/Paths.h"
#include "platform/X11WindowCloser.h"
#include "platform/qt/QtClock.h"
#include "runtime/ProgramContext.h"
#include "runtime/ProgramServices.h"

namespace nimbrel {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The tray application's boxes, each also echoed to stdout so a script
// driving the harness can follow it.
class HarnessUi final : public Ui {
  public:
    MsgAnswer MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                         MsgButtons buttons) override {
        // std::endl flushes the line before the box opens. The call below returns only with the
        // user's answer, so a script reading a pipe could otherwise wait for text still held in
        // the buffer.
        std::cout << "box: " << caption << ": " << text << std::endl;
        return m_boxes.MessageBox(caption, text, icon, buttons);
    }
    bool NoticeBox(const std::string& caption, const std::string& text) override {
        std::cout << "notice: " << caption << ": " << text << std::endl;
        return m_boxes.NoticeBox(caption, text);
    }
    void ReportError(const std::string& text) override {
        std::cout << "error: " << text << std::endl;
        m_boxes.ReportError(text);
    }

  private:
    QtUi m_boxes;
};

// Borrows its widgets: the window's widget tree owns them. The four pointers are null until main
// fills them in and no method checks them, so main creates them all before it loads the settings
// or builds the services.
class HarnessView final : public MainView {
  public:
    QLabel* status = nullptr;
    QLabel* clock = nullptr;
    QLabel* weather = nullptr;
    QPlainTextEdit* signature = nullptr;

    void SetStatusText(const std::string& text) override {
        std::cout << "status: " << text << std::endl;
        status->setText(Q(text));
    }
    void SetClockText(const std::string& text) override { clock->setText(Q(text)); }
    void ShowWeather(const std::string& cityState, const WeatherReport& report) override {
        std::cout << "weather: " << cityState << " " << report.Temperature << std::endl;
        weather->setText(Q(cityState + "\n" + report.Temperature));
    }
    void ShowSignatureText(const std::vector<std::string>& lines) override {
        QString text;
        for (const std::string& line : lines)
            text += Q(line) + "\n";
        // The text already ends with a line feed, one per signature line, so only a flush is added
        // here. An empty list prints the heading alone and clears the box.
        std::cout << "signature:\n" << text.toStdString() << std::flush;
        signature->setPlainText(text);
    }
};

// The dialog's way back into the program: requests for a download or for applied settings go on to
// the services. It keeps only references to the context and the services, so both must outlive it,
// while the menu, the window closer and the design are its own.
class HarnessHost final : public SettingsHost {
  public:
    HarnessHost(AppContext& ctx, ProgramServices& services) : m_ctx(ctx), m_services(services) {}

    void StartWeatherDownload() override { m_services.Download().StartWeatherDownload(); }
    void ApplySettings() override { m_services.Schedule().ApplySettings(); }
    void RebuildSignatureMenu() override {
        // The qualified name is needed: inside the class the plain name finds this method, which
        // takes no arguments, and the call would not compile.
        nimbrel::RebuildSignatureMenu(m_ctx, m_menu);
        std::cout << "tray menu: " << m_menu.size() << " templates" << std::endl;
    }
    WindowCloser& Windows() override { return m_windows; }
    void DelayWithMessages(std::chrono::milliseconds duration) override {
        // A local event loop holds the caller for the duration while the windows go on painting
        // and timers go on firing. Clicks are handled too, so other slots can run before this
        // returns.
        QEventLoop loop;
        QTimer::singleShot(duration, &loop, &QEventLoop::quit);
        loop.exec();
    }
    SigDesign& Design() override { return m_design; }
    bool HasUpdateCheck() const override { return true; }

  private:
    AppContext& m_ctx;
    ProgramServices& m_services;
    SignatureMenu m_menu;
    X11WindowCloser m_windows;
    SigDesign m_design;
};

} // namespace
} // namespace nimbrel

int main(int argc, char** argv) {
    using namespace nimbrel;
    // Must exist before any widget is made. The locals below are destroyed in reverse order, so
    // what a later one refers to has to be declared above it.
    QApplication app(argc, argv);
    QtClock clock;
    HarnessUi ui;
    HarnessView view;
    LinuxSystemState system;
    // The view is handed over before its widgets exist. That works because the port refers to this
    // same object, so the pointers set further down are seen through it. The path names the
    // nimbrel program in the harness's own folder, not the harness itself.
    ProgramContext program(ResolveAppPaths(), ShellPorts{ui, clock, view, system},
                           (ExecutableFolder() / "nimbrel").string());
    AppContext& ctx = program.Context();
    // Plain string concatenation, so AppDir has to end with a separator. Folders that are already
    // there are no error, but a failure to create one throws.
    std::filesystem::create_directories(ctx.AppDir + "sigs");

    // Declared ahead of the services, so the labels the view writes to are still alive while the
    // services are being destroyed.
    QMainWindow window;
    window.setWindowTitle("Nimbrel settings harness");
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    auto* settingsButton = new QPushButton("Settings", central);
    view.weather = new QLabel(central);
    view.signature = new QPlainTextEdit(central);
    view.signature->setReadOnly(true);
    layout->addWidget(settingsButton);
    layout->addWidget(view.weather);
    layout->addWidget(view.signature);
    window.setCentralWidget(central);
    view.clock = new QLabel(&window);
    view.status = new QLabel(&window);
    window.statusBar()->addWidget(view.clock);
    // The stretch factor gives the status text the width that the clock leaves free.
    window.statusBar()->addWidget(view.status, 1);
    window.resize(640, 360);

    // The settings and the catalogue go into ctx first, since the services, the schedule and the
    // menu below all work from it.
    LoadSettings(ctx);
    SeedCatalogue(ctx);
    ProgramServices services(ctx, QtServiceParts(ctx, std::make_unique<NoUpdateCheck>()));
    HarnessHost host(ctx, services);
    services.Schedule().ApplySettings();
    host.RebuildSignatureMenu();

    // The lambda captures locals of main by reference. This holds because clicks arrive only while
    // exec runs, and with the window as context the connection ends when the window does.
    QObject::connect(settingsButton, &QPushButton::clicked, &window,
                     [&] { ShowSettings(ctx, host, &window); });
    window.show();
    // A zero timer fires only once the event loop is running, so on a first run the dialog opens
    // after the window has been shown and main has reached exec.
    if (ctx.FirstRun)
        QTimer::singleShot(0, &window, [&] { ShowSettings(ctx, host, &window); });
    return QApplication::exec();
}
