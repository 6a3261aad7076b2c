/*
 * Cuts a raw report into groups and marks where its body and its remarks begin, so that decoders
 * can ask for just the stretch they need. The constructor does all the splitting, in a fixed
 * order: text and groups, then the time, then the body's start, which depends on the time, then
 * the remarks, searched for from there on. There is at least one group, and the body's start never
 * lies past the remarks' start, nor that past the end. The spans handed out point into the
 * object's own groups and are valid only as long as it lives.
 */
#include "weather/MetarGroups.h"

#include <algorithm>

namespace nimbrel::metar {

namespace {

// Bytes from 0x80 up fail this whether char is signed or not: they are either negative or above
// the upper limit.
bool IsPrintable(char c) {
    return c > ' ' && c < 0x7F;
}

std::vector<std::string> SplitGroups(std::string_view report) {
    std::vector<std::string> groups;
    std::string group;
    for (const char c : report) {
        // A blank or an ASCII control character ends a group, and a run of them yields no empty
        // groups. A byte from 0x80 up is dropped without ending the group, so a stray one inside
        // "BKN" does not split it.
        if (IsPrintable(c)) {
            group += c;
        } else if (!group.empty() && (c == ' ' || (static_cast<unsigned char>(c) < 0x80))) {
            groups.push_back(std::move(group));
            // A moved-from string has no specified content, so it is emptied before the next group
            // is gathered.
            group.clear();
        }
    }
    if (!group.empty())
        groups.push_back(std::move(group));
    return groups;
}

// No METAR holds a colon. The ob: line's text must not hold one either: a
// label in it ("Wind:") would be read by the report's parser as that line.
std::string PrintableText(std::string_view report) {
    std::string text;
    for (const char c : report) {
        // Line breaks and tabs turn into blanks so that the groups on either side stay apart;
        // other control characters just vanish.
        if ((IsPrintable(c) && c != ':') || c == ' ')
            text += c;
        else if (c == '\t' || c == '\n' || c == '\r')
            text += ' ';
    }
    return text;
}

std::optional<GroupTime> ParseTime(std::string_view group) {
    if (group.size() != 7 || group[6] != 'Z' || !IsDigits(group.substr(0, 6)))
        return std::nullopt;
    GroupTime time{DigitsValue(group.substr(0, 2)), DigitsValue(group.substr(2, 2)),
                   DigitsValue(group.substr(4, 2))};
    // The day is checked only against 31, since the group names no month; ObservationTime looks
    // for a month that has it.
    if (time.Day < 1 || time.Day > 31 || time.Hour > 23 || time.Minute > 59)
        return std::nullopt;
    return time;
}

bool IsTrendStart(std::string_view group) {
    if (group == "TEMPO" || group == "BECMG")
        return true;
    if (StartsWith(group, "PROB") && group.size() == 6 && IsDigits(group.substr(4)))
        return true;
    return StartsWith(group, "FM") && group.size() >= 6 && IsDigits(group.substr(2));
}

} // namespace

bool IsDigits(std::string_view text) {
    // The test for empty text matters: all_of is true for an empty range, and callers take true to
    // mean that there is a number to read.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int DigitsValue(std::string_view digits) {
    int value = 0;
    // Nine digits give at most 999999999, which fits a 32-bit int; later digits are ignored.
    // Characters are not checked, so callers test with IsDigits first.
    for (const char c : digits.substr(0, 9))
        value = value * 10 + (c - '0');
    return value;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool IsStationIdentifier(std::string_view group) {
    if (group.size() != 4 || group[0] < 'A' || group[0] > 'Z')
        return false;
    return std::all_of(group.begin(), group.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

MetarGroups::MetarGroups(std::string_view report)
    : m_text(PrintableText(report)), m_groups(SplitGroups(report)) {
    // Station() takes the first group and AfterStation() skips one, so an empty report gets one
    // empty group to keep both valid.
    if (m_groups.empty())
        m_groups.emplace_back();
    if (m_groups.size() > 1)
        m_time = ParseTime(m_groups[1]);
    // A report with a time group that cannot be read still has one: only the
    // groups after it describe the weather.
    const bool timeLike =
        m_groups.size() > 1 && m_groups[1].size() >= 6 && IsDigits(m_groups[1].substr(0, 6));
    // For 299953Z there is no time, as hour 99 is refused, but its six digits still move the
    // body's start to 2. Without any time group the body starts at 1.
    m_bodyBegin = std::min(m_groups.size(), std::size_t{m_time || timeLike ? 2u : 1u});
    // "RMKS" and "RMK03" open the remarks as well.
    const auto remarks =
        std::find_if(m_groups.begin() + static_cast<std::ptrdiff_t>(m_bodyBegin), m_groups.end(),
                     [](const std::string& g) { return g.starts_with("RMK"); });
    // Without remarks this is the number of groups, so the body runs to the end.
    m_remarksAt = static_cast<std::size_t>(remarks - m_groups.begin());
}

std::span<const std::string> MetarGroups::Remarks() const {
    // Without remarks the start below would lie past the end, which subspan does not allow. An
    // "RMK" that is the last group gives a valid empty span.
    if (m_remarksAt >= m_groups.size())
        return {};
    return All().subspan(m_remarksAt + 1);
}

std::span<const std::string> MetarGroups::BodyBeforeTrend() const {
    const std::span<const std::string> body = Body();
    const auto trend =
        std::find_if(body.begin(), body.end(), [](const std::string& g) { return IsTrendStart(g); });
    return body.first(static_cast<std::size_t>(trend - body.begin()));
}

} // namespace nimbrel::metar
