#include "tests/TestSupport.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace nimbrel::test {
namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("nimbrel-test-" + std::to_string(rd()));
        // False means the folder already exists, perhaps from a test running in parallel, so
        // another number is tried; other failures throw from here.
        if (fs::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temp folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    fs::remove_all(m_path, ec);
}

namespace {
constexpr const char* kIsolatedVariables[] = {"HOME",           "XDG_CONFIG_HOME",
                                              "XDG_DATA_HOME",  "XDG_CACHE_HOME",
                                              "NIMBREL_APPDIR", "DBUS_SESSION_BUS_ADDRESS"};
}

IsolatedEnvironment::IsolatedEnvironment() {
    for (const char* name : kIsolatedVariables) {
        const char* old = std::getenv(name);
        // The marker keeps a variable that was not set apart from one set to an empty string, so
        // the destructor knows whether to unset or restore it.
        m_saved.emplace_back(name, old ? old : std::string("\x01unset"));
    }
    fs::create_directories(AppDir());
    setenv("HOME", (m_dir / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
    setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", CacheHome().c_str(), 1);
    setenv("NIMBREL_APPDIR", AppDir().c_str(), 1);
    // No service of the real session (Evolution's source registry) is reached.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    fs::create_directories(m_dir / "home");
}

IsolatedEnvironment::~IsolatedEnvironment() {
    // This body runs before m_dir is destroyed, so the variables point back to their old values
    // before the folder goes.
    for (const auto& [name, value] : m_saved) {
        if (value == "\x01unset")
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
}

std::string FakeClock::ShortDate(const LocalDateTime& w) const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", w.month, w.day, w.year);
    return buf;
}

std::string FakeClock::LongTime(const LocalDateTime& w) const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", w.hour, w.minute, w.second);
    return buf;
}

void FakeClock::AdvanceMs(std::uint64_t ms) {
    m_tick += ms;
    // Each step adds the carry to the next field and keeps the remainder: 09:30:15.000 plus 50000
    // ms gives 50 + 15 = 65 seconds, so second 5, carry 1, and 09:31:05.
    std::uint64_t total = static_cast<std::uint64_t>(m_now.millisecond) + ms;
    m_now.millisecond = static_cast<int>(total % 1000);
    total = total / 1000 + static_cast<std::uint64_t>(m_now.second);
    m_now.second = static_cast<int>(total % 60);
    total = total / 60 + static_cast<std::uint64_t>(m_now.minute);
    m_now.minute = static_cast<int>(total % 60);
    total = total / 60 + static_cast<std::uint64_t>(m_now.hour);
    m_now.hour = static_cast<int>(total % 24);
    m_now.day += static_cast<int>(total / 24); // tests stay within one month
}

void FakeUi::Open(std::vector<Box>& into, Box box) {
    // Read before the count goes up, so a box opened from inside whileOpen gets 1 and the outer
    // one 0.
    box.openBefore = m_open;
    opened.push_back(box.text);
    into.push_back(std::move(box));
    if (!whileOpen)
        return;
    ++m_open;
    try {
        whileOpen();
    } catch (...) {
        --m_open;
        throw;
    }
    --m_open;
}

MsgAnswer FakeUi::MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                             MsgButtons buttons) {
    Open(boxes, {caption, text, icon, buttons});
    // Looked at only after Open returns, so boxes opened during whileOpen take their answers from
    // the queue first.
    if (!m_answers.empty()) {
        const MsgAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    return (buttons == MsgButtons::Ok || buttons == MsgButtons::OkCancel) ? MsgAnswer::Ok : MsgAnswer::Yes;
}

bool FakeUi::NoticeBox(const std::string& caption, const std::string& text) {
    Open(notices, {caption, text, MsgIcon::Information, MsgButtons::Ok});
    if (m_noticeTicks.empty())
        return false;
    const bool ticked = m_noticeTicks.front();
    m_noticeTicks.pop_front();
    return ticked;
}

// Both sides are cut to 15 characters, so a full name such as "evolution-alarm-notify" matches the
// process name "evolution-alarm".
bool FakeSystemState::UserProcessRunning(const std::vector<std::string>& names) const {
    for (const auto& [pid, kernel] : processes)
        for (const std::string& name : names)
            if (kernel.substr(0, 15) == name.substr(0, 15))
                return true;
    return false;
}

std::optional<ProcessNames> FakeSystemState::NamesOfProcess(int pid) const {
    const auto it = processes.find(pid);
    if (it == processes.end())
        return std::nullopt;
    return ProcessNames{it->second.substr(0, 15), it->second};
}

CoreHarness::CoreHarness()
    : store(env.ConfigHome() / "nimbrel" / "registry.sqlite3"), autostart(env.ConfigHome() / "autostart"),
      ctx(Ports{store, clock, ui, autostart, view, system}) {
    // The slash at the end lets ProgramFile below be made by plain concatenation.
    ctx.AppDir = env.AppDir().string() + "/";
    ctx.TempFolder = (env.CacheHome() / "nimbrel").string();
    ctx.ProgramFile = ctx.AppDir + "nimbrel";
    fs::create_directories(env.AppDir() / "templates");
    fs::create_directories(ctx.TempFolder);
    WriteFile(env.AppDir() / "templates" / "nb_html.htm", "<html>%WEATHER%</html>\r\n");
}

void WriteFile(const fs::path& path, std::string_view bytes) {
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path DataFile(const std::string& name) {
    return fs::path(NIMBREL_TEST_DATA_DIR) / name;
}

} // namespace nimbrel::test
