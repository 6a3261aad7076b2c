// Not a test: writes screenshots of the settings pages that carry the Linux
// words and of the first run's offer of the mail clients found, as the
// program draws them (run it under Xvfb for the desktop's fonts). The folder
// to write to is argv[1].
#include <QApplication>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <iostream>

#include "app/QtUi.h"
#include "core/Settings.h"
#include "mailclients/MailClientOffer.h"
#include "tests/app/SettingsRig.h"
#include "weather/ReportParser.h"

namespace {

bool Save(QWidget& widget, const std::filesystem::path& file) {
    const bool saved = widget.grab().save(QString::fromStdString(file.string()));
    std::cout << (saved ? "wrote " : "could not write ") << file.string() << '\n';
    return saved;
}

bool ShootPage(const std::filesystem::path& folder, const QString& tab, const char* file) {
    nimbrel::test::SettingsRig rig;
    // A place and its weather, so the Miscellaneous page's preview reads as
    // it does in use.
    rig.h.store.CreateKey(nimbrel::kSettingsKey);
    rig.h.store.WriteString(nimbrel::kSettingsKey, "CityState", "Portland, Oregon");
    nimbrel::LoadSettings(rig.h.ctx);
    rig.h.ctx.Report = nimbrel::ParseWeatherReportText(
        nimbrel::test::ReadFile(nimbrel::test::DataFile("report_pymetar-KEET.TXT")));
    const auto dialog = rig.Open();
    auto* pages = dialog->findChild<QTabWidget*>("PageControl");
    for (int page = 0; pages && page < pages->count(); ++page)
        if (pages->tabText(page).trimmed() == tab)
            pages->setCurrentIndex(page);
    dialog->show();
    QTest::qWait(300);
    return Save(*dialog, folder / file);
}

bool ShootMailClientOffer(const std::filesystem::path& folder) {
    bool saved = false;
    QTimer::singleShot(500, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            saved = Save(*box, folder / "first-run-mail-clients.png");
            box->close();
        }
    });
    nimbrel::QtUi ui;
    ui.MessageBox("Confirm", nimbrel::MailClientOfferText({"Thunderbird", "mutt"}),
                  nimbrel::MsgIcon::Question, nimbrel::MsgButtons::YesNo);
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::filesystem::path folder = argc > 1 ? argv[1] : ".";
    bool saved = ShootPage(folder, "Miscellaneous", "settings-miscellaneous.png");
    saved = ShootPage(folder, "Internet Connection", "settings-internet-connection.png") && saved;
    saved = ShootMailClientOffer(folder) && saved;
    return saved ? 0 : 1;
}
