#pragma once

#include <QString>
#include <QTest>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/SettingsDialog.h"
#include "app/SettingsPickers.h"
#include "tests/TestSupport.h"

namespace nimbrel::test {

// The main window as the settings dialog sees it: counts what it is asked.
class FakeHost final : public SettingsHost {
  public:
    void StartWeatherDownload() override { ++downloads; }
    void ApplySettings() override { ++applies; }
    void RebuildSignatureMenu() override { ++menuRebuilds; }
    WindowCloser& Windows() override { return windows; }
    void DelayWithMessages(std::chrono::milliseconds duration) override { delays.push_back(duration); }
    SigDesign& Design() override { return design; }
    bool HasUpdateCheck() const override { return updateCheck; }

    int downloads = 0;
    int applies = 0;
    int menuRebuilds = 0;
    std::vector<std::chrono::milliseconds> delays;
    FakeWindows windows;
    SigDesign design;
    bool updateCheck = true;
};

// Answers the folder, file, picture, colour and input dialogs from queues
// (default: cancelled) and records how they were opened.
class FakePickers final : public SettingsPickers {
  public:
    struct Call {
        std::string title;
        std::string rootOrFilter;
        std::string start;
    };

    std::optional<std::string> PickFolder(QWidget*, const std::string& title, const std::string& root,
                                          const std::string& start) override;
    std::optional<std::string> PickFileToOpen(QWidget*, const std::string& title, const std::string& filter,
                                              const std::string& initialFile) override;
    std::optional<std::string> PickPicture(QWidget*, const std::string& folder) override;
    std::optional<QColor> PickColor(QWidget*, const QColor& initial) override;
    std::string InputBox(QWidget*, const std::string& caption, const std::string& prompt,
                         const std::string& preset) override;

    std::deque<std::optional<std::string>> folderAnswers;
    std::deque<std::optional<std::string>> fileAnswers;
    std::vector<Call> folderCalls;
    std::vector<Call> fileCalls;
    std::deque<std::optional<std::string>> pictureAnswers;
    std::vector<std::string> pictureFolders;
    std::deque<std::optional<QColor>> colorAnswers;
    std::vector<QColor> colorPresets;                    // the colour each colour dialog opened at
    std::deque<std::optional<std::string>> inputAnswers; // nothing: Cancel
    std::vector<Call> inputCalls;                        // caption, prompt, preset
};

// One isolated installation with the small station lists of tests/data,
// settings loaded, and a main window that counts.
class SettingsRig {
  public:
    SettingsRig();

    std::unique_ptr<SettingsDialog> Open();
    // Runs ShowSettings; `act` works the dialog while it is open and must
    // close it. A dialog still open afterwards fails the test.
    void Show(const std::function<void(SettingsDialog&)>& act);
    // Writes the form as the dialog's save would, then loads it.
    void Save(const SettingsForm& form);

    CoreHarness h;
    FakeHost host;
    FakePickers pickers;
    bool leftOpen = false;
};

template <typename T> T* Control(const QWidget& dialog, const char* name) {
    T* control = dialog.findChild<T*>(name);
    if (!control)
        qFatal("no control named %s", name);
    return control;
}

QString Q(const std::string& text);
std::vector<std::string> Captions(const std::vector<FakeUi::Box>& boxes);

} // namespace nimbrel::test
