#pragma once

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/AppContext.h"
#include "core/HttpClient.h"
#include "core/WindowCloser.h"
#include "platform/SqliteStore.h"
#include "platform/XdgAutostart.h"

namespace nimbrel::test {

// A fresh folder under the system temp folder, removed again at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

  private:
    std::filesystem::path m_path;
};

// Points HOME, the XDG folders and NIMBREL_APPDIR into a temp folder for the
// lifetime of the object, and leaves the session bus unset, so no test
// touches the real user's files or services.
class IsolatedEnvironment {
  public:
    IsolatedEnvironment();
    ~IsolatedEnvironment();
    IsolatedEnvironment(const IsolatedEnvironment&) = delete;
    IsolatedEnvironment& operator=(const IsolatedEnvironment&) = delete;

    const std::filesystem::path& Root() const { return m_dir.Path(); }
    std::filesystem::path AppDir() const { return m_dir / "app"; }
    std::filesystem::path ConfigHome() const { return m_dir / "config"; }
    std::filesystem::path CacheHome() const { return m_dir / "cache"; }

  private:
    TempDir m_dir;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

// A clock a test sets and advances by hand.
class FakeClock final : public Clock {
  public:
    LocalDateTime Now() const override { return m_now; }
    std::string ShortDate(const LocalDateTime& w) const override;
    std::string LongTime(const LocalDateTime& w) const override;
    std::uint64_t TickMs() const override { return m_tick; }

    void Set(LocalDateTime when) { m_now = when; }
    void AdvanceMs(std::uint64_t ms);

  private:
    LocalDateTime m_now{2026, 12, 15, 9, 30, 15, 0};
    std::uint64_t m_tick = 1000;
};

// Records every box and answers from a queue (default: Ok / Yes). A box
// stays "open" while whileOpen runs, which may run the event loop as a
// modal box does; each box records how many were open when it opened.
class FakeUi final : public Ui {
  public:
    struct Box {
        std::string caption;
        std::string text;
        MsgIcon icon;
        MsgButtons buttons;
        int openBefore = 0; // boxes and notices open when this one opened
    };

    MsgAnswer MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                         MsgButtons buttons) override;
    bool NoticeBox(const std::string& caption, const std::string& text) override;
    void ReportError(const std::string& text) override { errors.push_back(text); }

    void SetNextAnswer(MsgAnswer answer) { m_answers.push_back(answer); }
    void SetNextNoticeTicked(bool ticked) { m_noticeTicks.push_back(ticked); }

    std::vector<Box> boxes;
    std::vector<Box> notices;
    std::vector<std::string> errors;
    // The texts of boxes and notices in the order they opened.
    std::vector<std::string> opened;
    std::function<void()> whileOpen;

  private:
    // Counts the box open around whileOpen.
    void Open(std::vector<Box>& into, Box box);

    int m_open = 0;
    std::deque<MsgAnswer> m_answers;
    std::deque<bool> m_noticeTicks;
};

// A download component whose transfers a test ends by hand. Busy from a
// start until the listener has handled the outcome, as the real one is.
class FakeHttpClient final : public HttpClient {
  public:
    bool Start() override {
        ++starts;
        if (m_busy) {
            ++dropped;
            return false;
        }
        m_busy = true;
        started.push_back(Request());
        return true;
    }
    bool Busy() const override { return m_busy; }

    void Complete(std::string_view body) {
        End([&](HttpListener& l) { l.OnDone("text/plain", body.size(), body); });
    }
    void FailUnreachable() {
        End([](HttpListener& l) { l.OnHostUnreachable(); });
    }
    // Ends the transfer with any sequence of events.
    void End(const std::function<void(HttpListener&)>& events) {
        if (HttpListener* listener = Listener())
            events(*listener);
        m_busy = false;
        if (TakeStartWhenDone())
            Start();
    }

    std::vector<HttpRequestSettings> started; // the requests of the starts taken
    int starts = 0;                           // every start asked for, dropped ones too
    int dropped = 0;

  private:
    bool m_busy = false;
};

// The desktop's top-level windows as a test lays them out; records the
// close requests.
class FakeWindows final : public WindowCloser {
  public:
    std::vector<TopLevelWindow> TopLevelWindows() override { return windows; }
    void RequestClose(const TopLevelWindow& window) override { closed.push_back(window.Id); }

    std::vector<TopLevelWindow> windows;
    std::vector<std::uint64_t> closed;
};

// The machine as a test wants it: nothing runs and nothing is installed
// unless the test says so, whatever runs where the tests run.
class FakeSystemState final : public SystemState {
  public:
    bool UserProcessRunning(const std::vector<std::string>& names) const override;
    std::optional<ProcessNames> NamesOfProcess(int pid) const override;
    bool ProgramOnPath(std::string_view program) const override { return onPath.count(std::string(program)); }
    bool FlatpakInstalled(std::string_view appId) const override {
        return flatpaks.count(std::string(appId));
    }
    bool SnapInstalled(std::string_view name) const override { return snaps.count(std::string(name)); }

    // Kernel names of the user's processes by pid; a name longer than 15
    // characters is cut as the kernel cuts it.
    std::map<int, std::string> processes;
    std::set<std::string> onPath;
    std::set<std::string> flatpaks;
    std::set<std::string> snaps;
};

// Records what the core shows in the main window.
class RecordingView final : public MainView {
  public:
    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void ShowWeather(const std::string& cityState, const WeatherReport& report) override {
        shownCity = cityState;
        shownReport = report;
        ++weatherShown;
    }
    void ShowSignatureText(const std::vector<std::string>& lines) override { signatureLines = lines; }

    std::vector<std::string> statusTexts;
    std::string shownCity;
    WeatherReport shownReport;
    int weatherShown = 0;
    std::vector<std::string> signatureLines;
};

// Everything a core test needs: an isolated environment, a real store in it,
// fake clock and ui, and a context wired to them. AppDir gets a templates/
// folder so the default active template exists.
class CoreHarness {
  public:
    CoreHarness();

    IsolatedEnvironment env;
    SqliteStore store;
    FakeClock clock;
    FakeUi ui;
    XdgAutostart autostart;
    RecordingView view;
    FakeSystemState system;
    AppContext ctx;

    std::filesystem::path AppDirPath() const { return ctx.AppDir; }
};

void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);

// A file under tests/data.
std::filesystem::path DataFile(const std::string& name);

} // namespace nimbrel::test
