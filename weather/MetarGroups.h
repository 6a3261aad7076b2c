#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel::metar {

// A METAR's DDHHMMZ group.
struct GroupTime {
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
};

// A raw report split into its groups, with the stretches the decoding rules
// refer to: the body (after the station and its time, up to the remarks)
// and the remarks (after "RMK"). Only printable ASCII survives: a report is
// ASCII, and anything else would only ever end up verbatim on the ob: line.
class MetarGroups {
  public:
    explicit MetarGroups(std::string_view report);

    const std::string& Station() const { return m_groups.front(); }
    const std::optional<GroupTime>& Time() const { return m_time; }
    // The report as sent, on one line, without the bytes that are not
    // printable ASCII or a blank, and without colons.
    const std::string& Text() const { return m_text; }

    std::span<const std::string> All() const { return m_groups; }
    // Everything after the station identifier.
    std::span<const std::string> AfterStation() const { return All().subspan(1); }
    std::span<const std::string> Body() const {
        return All().subspan(m_bodyBegin, m_remarksAt - m_bodyBegin);
    }
    // Everything after the first "RMK"; empty without one.
    std::span<const std::string> Remarks() const;
    // The body up to its first forecast group (TEMPO, BECMG, PROBnn, FM...),
    // which describes later weather, not the observed one.
    std::span<const std::string> BodyBeforeTrend() const;
    // Index in All() where the body begins.
    std::size_t BodyBegin() const { return m_bodyBegin; }
    std::size_t RemarksAt() const { return m_remarksAt; }

  private:
    std::string m_text;
    std::vector<std::string> m_groups;
    std::optional<GroupTime> m_time;
    std::size_t m_bodyBegin = 1;
    std::size_t m_remarksAt = 1;
};

// Whether the text is a plain METAR start: a station identifier of four
// letters and digits beginning with a letter.
bool IsStationIdentifier(std::string_view group);

bool IsDigits(std::string_view text);
// The decimal value of digits (at most nine, so it always fits).
int DigitsValue(std::string_view digits);
bool StartsWith(std::string_view text, std::string_view prefix);

} // namespace nimbrel::metar
