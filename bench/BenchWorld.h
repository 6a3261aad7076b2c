#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/AppContext.h"
#include "platform/LinuxSystemState.h"
#include "platform/SqliteStore.h"
#include "platform/XdgAutostart.h"

namespace nimbrel::bench {

// A signature template of about `bytes` bytes: HTML lines with the
// placeholders a designed template holds.
std::string SampleTemplate(std::size_t bytes);

// Writes `count` templates of `bytes` each into `folder`: the three shipped
// names first, then numbered ones.
void WriteTemplates(const std::filesystem::path& folder, std::size_t count, std::size_t bytes);

class FixedClock final : public Clock {
  public:
    LocalDateTime Now() const override { return {2026, 12, 15, 9, 30, 15, 0}; }
    std::string ShortDate(const LocalDateTime&) const override { return "12/15/2026"; }
    std::string LongTime(const LocalDateTime&) const override { return "09:30:15"; }
    std::uint64_t TickMs() const override { return 0; }
};

// A box in a benchmark means the measured work did not run: stop loudly.
class AbortingUi final : public Ui {
  public:
    MsgAnswer MessageBox(const std::string&, const std::string& text, MsgIcon, MsgButtons) override {
        throw std::runtime_error(text);
    }
    bool NoticeBox(const std::string&, const std::string& text) override { throw std::runtime_error(text); }
    void ReportError(const std::string& text) override { throw std::runtime_error(text); }
};

class NullView final : public MainView {
  public:
    void SetStatusText(const std::string&) override {}
    void ShowWeather(const std::string&, const WeatherReport&) override {}
    void ShowSignatureText(const std::vector<std::string>&) override {}
};

// A program folder with templates and a signature folder in a scratch
// folder under the system temp folder, removed at the end.
class BenchWorld {
  public:
    BenchWorld(std::size_t templates, std::size_t bytes);
    ~BenchWorld();
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    AppContext& Context() { return m_ctx; }
    std::filesystem::path Templates() const { return m_root / "app" / "templates"; }
    std::filesystem::path Sigs() const { return m_root / "app" / "sigs"; }

  private:
    std::filesystem::path m_root;
    FixedClock m_clock;
    AbortingUi m_ui;
    NullView m_view;
    LinuxSystemState m_system;
    SqliteStore m_store;
    XdgAutostart m_autostart;
    AppContext m_ctx;
};

} // namespace nimbrel::bench
