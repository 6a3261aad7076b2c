// Not a test: writes pictures of the main window, of every settings page and
// of a message box as the program draws them, to look at for clipped or overlapping text at a
// given scale and desktop font (run it under Xvfb for the desktop's fonts).
//   layout_shots FOLDER SUFFIX
// QT_SCALE_FACTOR sets the scale; NIMBREL_SHOT_FONT_PT, when set, the
// application font's point size, as a desktop's font setting does. Each
// picture is named after its window or page, then SUFFIX.
#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <iostream>

#include "app/MainWindow.h"
#include "app/QtUi.h"
#include "app/SettingsPageSignature.h"
#include "core/Settings.h"
#include "tests/app/AppHarness.h"
#include "tests/app/SettingsRig.h"
#include "weather/ReportParser.h"

namespace {

constexpr const char* kPageFiles[] = {
    "settings-city", "settings-signature",           "settings-creator",
    "settings-misc", "settings-internet-connection", "settings-email-tools"};

bool Save(QWidget& widget, const std::filesystem::path& file) {
    const bool saved = widget.grab().save(QString::fromStdString(file.string()));
    std::cout << (saved ? "wrote " : "could not write ") << file.string() << '\n';
    return saved;
}

nimbrel::WeatherReport SampleReport() {
    return nimbrel::ParseWeatherReportText(
        nimbrel::test::ReadFile(nimbrel::test::DataFile("report_pymetar-KEET.TXT")));
}

bool ShootMainWindow(const std::filesystem::path& folder, const std::string& suffix) {
    nimbrel::test::AppHarness h;
    h.Configure();
    h.StoreRef().WriteDWord(nimbrel::kSettingsKey, "SigOnStart", 0);
    h.Start();
    nimbrel::MainWindow& window = h.Window();
    window.ShowWeather("Portland, Oregon", SampleReport());
    window.ShowSignatureText({"Currently in Portland, Oregon overcast, 46 F (8 C) Wind:Calm",
                              "Humidity: 87%  Pressure: 30.12 in. Hg (1020 hPa)", "Created by Nimbrel"});
    window.SetStatusText("Weather Updated ...");
    window.show();
    QTest::qWait(300);
    return Save(window, folder / ("main-window" + suffix + ".png"));
}

// The mail program as on a machine with Thunderbird, the longest entry.
bool ShootPages(const std::filesystem::path& folder, const std::string& suffix) {
    nimbrel::test::SettingsRig rig;
    rig.h.store.CreateKey(nimbrel::kSettingsKey);
    rig.h.store.WriteString(nimbrel::kSettingsKey, "CityState", "Portland, Oregon");
    rig.h.store.WriteDWord(nimbrel::kSettingsKey, "MailProgram", 1);
    nimbrel::LoadSettings(rig.h.ctx);
    rig.h.ctx.Report = SampleReport();
    const auto dialog = rig.Open();
    auto* pages = dialog->findChild<QTabWidget*>("PageControl");
    dialog->show();
    bool saved = pages != nullptr;
    for (int page = 0; pages && page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QTest::qWait(200);
        saved = Save(*dialog, folder / (kPageFiles[page] + suffix + ".png")) && saved;
    }
    return saved;
}

// The Html question, for its icon at the screen's pixel ratio.
bool ShootBox(const std::filesystem::path& folder, const std::string& suffix) {
    bool saved = false;
    QTimer::singleShot(500, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            saved = Save(*box, folder / ("box-warning" + suffix + ".png"));
            box->close();
        }
    });
    nimbrel::QtUi ui;
    ui.MessageBox("Warning", nimbrel::kHtmlWarningText, nimbrel::MsgIcon::Warning,
                  nimbrel::MsgButtons::YesNo);
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (const QByteArray points = qgetenv("NIMBREL_SHOT_FONT_PT"); !points.isEmpty()) {
        QFont font = QApplication::font();
        font.setPointSizeF(points.toDouble());
        QApplication::setFont(font);
    }
    const std::filesystem::path folder = argc > 1 ? argv[1] : ".";
    const std::string suffix = argc > 2 ? argv[2] : "";
    bool saved = ShootMainWindow(folder, suffix);
    saved = ShootPages(folder, suffix) && saved;
    saved = ShootBox(folder, suffix) && saved;
    return saved ? 0 : 1;
}
