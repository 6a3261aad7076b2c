#include "platform/qt/QtTimer.h"

#include <algorithm>
#include <limits>

namespace nimbrel {
namespace {

// Long intervals are kept to whole seconds: timers of the same second then
// wake the program once between them, which matters to a program that idles
// in the tray. The second clock needs precise timers, as coarse ones fire up
// to 5 % early and would show one second twice.
constexpr std::int64_t kWholeSecondsFromMs = 15000;

bool WholeSeconds(std::uint32_t intervalMs) {
    return intervalMs >= kWholeSecondsFromMs;
}

} // namespace

QtTimer::QtTimer() {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Fire(); });
}

void QtTimer::SetInterval(std::uint32_t ms) {
    const bool active = m_active;
    if (active)
        Pause();
    m_interval = ms;
    if (active)
        Resume();
}

void QtTimer::SetActive(bool active) {
    if (active == m_active)
        return;
    if (active)
        Resume();
    else
        Pause();
}

void QtTimer::Reset() {
    const bool active = m_active;
    if (active)
        Pause();
    m_ticks = 0;
    m_elapsedMs = 0;
    if (active)
        Resume();
}

void QtTimer::Pause() {
    if (m_running.isValid())
        m_elapsedMs += m_running.elapsed();
    m_running.invalidate();
    m_timer.stop();
    m_active = false;
}

void QtTimer::Resume() {
    m_active = true;
    if (m_interval == 0)
        return;
    m_running.start();
    m_timer.setTimerType(WholeSeconds(m_interval) ? Qt::VeryCoarseTimer : Qt::PreciseTimer);
    const std::int64_t left = std::max<std::int64_t>(0, std::int64_t{m_interval} - m_elapsedMs);
    // QTimer takes an int; a longer wait is made of several starts.
    m_timer.start(static_cast<int>(std::min<std::int64_t>(left, std::numeric_limits<int>::max())));
}

void QtTimer::Fire() {
    // Time the event loop took to deliver this tick belongs to the next
    // interval, so a periodic timer does not drift by that delay each tick.
    const std::int64_t run = m_elapsedMs + m_running.elapsed();
    m_running.invalidate();
    // A whole-second timer may fire up to a second early: that is its tick.
    const std::int64_t early = WholeSeconds(m_interval) ? 999 : 0;
    if (run + early < std::int64_t{m_interval}) {
        m_elapsedMs = run;
        Resume();
        return;
    }
    m_elapsedMs = std::clamp<std::int64_t>(run - std::int64_t{m_interval}, 0, std::int64_t{m_interval} - 1);
    Resume();
    ++m_ticks;
    if (m_onTick)
        m_onTick();
}

} // namespace nimbrel
