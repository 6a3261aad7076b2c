/*
 * Gives the settings tests an isolated installation, scripted pickers and two ways to drive the
 * dialog. A picker call records its arguments before it takes the front of its answer queue, so
 * answers are queued in the order they will be asked for. The constructor puts the station files
 * in place and then loads the settings. Open hands back a dialog wired to the fake pickers; Show
 * runs the modal path, which is not given them.
 */
#include "tests/app/SettingsRig.h"

#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "core/Settings.h"
#include "weather/StationCatalogue.h"

namespace nimbrel::test {
namespace fs = std::filesystem;

std::optional<std::string> FakePickers::PickFolder(QWidget*, const std::string& title,
                                                   const std::string& root, const std::string& start) {
    folderCalls.push_back({title, root, start});
    if (folderAnswers.empty())
        return std::nullopt;
    auto answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

std::optional<std::string> FakePickers::PickFileToOpen(QWidget*, const std::string& title,
                                                       const std::string& filter,
                                                       const std::string& initialFile) {
    fileCalls.push_back({title, filter, initialFile});
    if (fileAnswers.empty())
        return std::nullopt;
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

namespace {

// An empty queue and a queued nullopt both come back as nullopt, so the caller sees a cancelled
// dialog either way.
template <typename T> std::optional<T> NextAnswer(std::deque<std::optional<T>>& answers) {
    if (answers.empty())
        return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

std::optional<std::string> FakePickers::PickPicture(QWidget*, const std::string& folder) {
    pictureFolders.push_back(folder);
    return NextAnswer(pictureAnswers);
}

std::optional<QColor> FakePickers::PickColor(QWidget*, const QColor& initial) {
    colorPresets.push_back(initial);
    return NextAnswer(colorAnswers);
}

std::string FakePickers::InputBox(QWidget*, const std::string& caption, const std::string& prompt,
                                  const std::string& preset) {
    inputCalls.push_back({caption, prompt, preset});
    // Cancel returns the preset, so the caller cannot tell it from an unchanged OK.
    return NextAnswer(inputAnswers).value_or(preset);
}

SettingsRig::SettingsRig() {
    fs::copy_file(DataFile("st_us.txt"), h.AppDirPath() / kUsStationFile);
    fs::copy_file(DataFile("st_int.txt"), h.AppDirPath() / kIntStationFile);
    fs::create_directories(h.AppDirPath() / "sigs");
    LoadSettings(h.ctx);
}

std::unique_ptr<SettingsDialog> SettingsRig::Open() {
    return std::make_unique<SettingsDialog>(h.ctx, host, nullptr, &pickers);
}

void SettingsRig::Show(const std::function<void(SettingsDialog&)>& act) {
    // Queued before ShowSettings blocks, so it fires inside the modal event loop.
    QTimer::singleShot(0, [this, act] {
        auto* dialog = dynamic_cast<SettingsDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // No modal settings dialog means act never ran. The flag is not cleared here, so it
            // outlasts later Show calls.
            leftOpen = true;
            return;
        }
        act(*dialog);
        if (dialog->isVisible()) {
            leftOpen = true;
            // The qualified call bypasses any override of done in SettingsDialog, so the forced
            // close goes straight to QDialog.
            dialog->QDialog::done(QDialog::Rejected);
        }
    });
    ShowSettings(h.ctx, host, nullptr);
}

void SettingsRig::Save(const SettingsForm& form) {
    SaveSettings(h.ctx, form);
    LoadSettings(h.ctx);
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::vector<std::string> Captions(const std::vector<FakeUi::Box>& boxes) {
    std::vector<std::string> captions;
    for (const FakeUi::Box& box : boxes)
        captions.push_back(box.caption);
    return captions;
}

} // namespace nimbrel::test
