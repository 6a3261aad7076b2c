/*
 * Turns the two station list files into the groups and stations the settings page offers, and
 * derives the station identifier and display name from the selection. A fill checks that both
 * files exist, takes the chosen list from m_lists, and copies its groups or one group's stations
 * into m_groups and m_stations. The radio and group handlers fill first and let ShowStationChoice
 * write the two edits only when the fill succeeded. m_international decides which file is used, so
 * it has to be set before a fill.
 */
#include "weather/StationCatalogue.h"

#include <exception>
#include <string_view>
#include <system_error>

#include "core/Settings.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUsLabel = "State and City";
constexpr std::string_view kIntLabel = "Country and City";
constexpr std::size_t kStationIdLength = 4;
constexpr const char* kNoItemStationId = "KEET";
constexpr const char* kNoItemPlaceName = "Washington DC, Reagan National";

// The mark counts anywhere in the line, and a line holding both '*' and '^' is a group line and a
// station line at once.
bool IsGroupLine(std::string_view line) {
    return line.find('*') != std::string_view::npos;
}
bool IsStationLine(std::string_view line) {
    return line.find('^') != std::string_view::npos;
}

std::string GroupName(std::string_view line) {
    std::string name;
    for (char c : line)
        if (c != '*')
            name += c;
    return name;
}

// place name + " (" + identifier + ")"
std::string StationItemText(std::string_view line) {
    const std::size_t caret = line.find('^');
    return std::string(line.substr(caret + 1)) + " (" + std::string(line.substr(0, caret)) + ")";
}

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The first `count` characters of UTF-8 text, never cutting one in half.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t n = 0; n < count && end < text.size(); ++n) {
        // Takes the lead byte, then its continuation bytes: a two-byte character with a count of 1
        // moves end to 2. Text shorter than the count is returned whole.
        ++end;
        while (end < text.size() && IsContinuationByte(text[end]))
            ++end;
    }
    return text.substr(0, end);
}

std::string_view WithoutLastCharacter(std::string_view text) {
    if (text.empty())
        return text;
    // Steps back from the last byte to the lead byte of its character. Empty text has already
    // returned, as size() - 1 would wrap around.
    std::size_t end = text.size() - 1;
    while (end > 0 && IsContinuationByte(text[end]))
        --end;
    return text.substr(0, end);
}

bool InRange(std::int64_t position, std::size_t size) {
    return position >= 0 && static_cast<std::uint64_t>(position) < size;
}

} // namespace

StationCatalogue::StationCatalogue(AppContext& ctx) : m_ctx(ctx), m_cityLabel(kUsLabel) {}

// Both lists must be installed even though only one is read: a half-installed
// program folder is reported the same way whichever list is shown. A list
// whose presence cannot be told (a link loop, a name too long) is not one a
// re-install would bring back: it goes to the error report as a list that
// cannot be read does.
bool StationCatalogue::PrepareChosenFile(fs::path& chosen) {
    const fs::path us = fs::path(m_ctx.AppDir) / kUsStationFile;
    const fs::path intl = fs::path(m_ctx.AppDir) / kIntStationFile;
    for (const fs::path& list : {us, intl}) {
        std::error_code error;
        if (fs::exists(list, error))
            continue;
        if (error)
            m_ctx.Platform.UserInterface.ReportError("Cannot read " + list.string() + ": " + error.message());
        else
            m_ctx.Platform.UserInterface.MessageBox(
                "Error", std::string("City Files are Missing, re-install ") + kProductTitle, MsgIcon::Error,
                MsgButtons::Ok);
        return false;
    }
    // Reached only when both files exist, so a failed check leaves the label as it was.
    chosen = m_international ? intl : us;
    m_cityLabel = m_international ? kIntLabel : kUsLabel;
    return true;
}

bool StationCatalogue::ReadReporting(const fs::path& file, std::vector<std::string>& lines) {
    try {
        // Read as any file of the program folder: a FIFO or device put in
        // the list's place must neither hang the dialog nor fill the memory.
        lines = ReadRegularTextLines(file, kMaxProgramFileBytes);
        return true;
    } catch (const std::exception& error) {
        // Some stream failures do not say which file they were reading.
        const std::string what = error.what();
        const bool named = what.find(file.string()) != std::string::npos;
        m_ctx.Platform.UserInterface.ReportError(named ? what : "Cannot read " + file.string() + ": " + what);
        return false;
    }
}

const StationCatalogue::StationList* StationCatalogue::ChosenList(const fs::path& file) {
    std::optional<StationList>& kept = m_lists[m_international ? 1 : 0];
    std::error_code timeError;
    std::error_code sizeError;
    // The stamp is taken before the reading. A file replaced in between is then kept under its old
    // stamp, and the next fill sees the difference and reads it again.
    const fs::file_time_type written = fs::last_write_time(file, timeError);
    const std::uintmax_t size = fs::file_size(file, sizeError);
    const bool stamped = !timeError && !sizeError;
    if (stamped && kept && kept->Stamped && kept->Written == written && kept->Size == size)
        return &*kept;
    // Dropped before reading, so a failed read leaves no outdated list behind and the next fill
    // tries again. This also ends the life of a pointer returned earlier for the same list, which
    // is why the fills copy what they need.
    kept.reset();
    std::vector<std::string> lines;
    if (!ReadReporting(file, lines))
        return nullptr;
    StationList& list = kept.emplace(Split(lines));
    // Without a stamp to compare, the next fill reads the file again.
    list.Stamped = stamped;
    list.Written = written;
    list.Size = size;
    return &list;
}

StationCatalogue::StationList StationCatalogue::Split(const std::vector<std::string>& lines) {
    StationList list;
    // One entry exists before any group and each group line adds another, so there is always one
    // more entry than groups. The lines "A^x", "*G", "B^y" give [0] = "x (A)" and [1] = "y (B)".
    list.StationsByGroupsSeen.emplace_back();
    for (const std::string& line : lines) {
        if (IsGroupLine(line)) {
            list.Groups.push_back(GroupName(line));
            list.StationsByGroupsSeen.emplace_back();
        }
        if (IsStationLine(line))
            list.StationsByGroupsSeen.back().push_back(StationItemText(line));
    }
    return list;
}

bool StationCatalogue::FillGroupList() {
    fs::path chosen;
    if (!PrepareChosenFile(chosen))
        return false;
    // Cleared only after the file check: a missing file leaves the page as it was, while an
    // unreadable one leaves it empty with nothing selected.
    m_groups.clear();
    m_stations.clear();
    m_groupIndex = m_stationIndex = -1;
    const StationList* list = ChosenList(chosen);
    if (!list)
        return false;
    m_groups = list->Groups;
    // Entry [1] holds the first group's stations and exists whenever there is a group.
    if (!m_groups.empty())
        m_stations = list->StationsByGroupsSeen[1];
    m_groupIndex = m_groups.empty() ? -1 : 0;
    m_stationIndex = m_stations.empty() ? -1 : 0;
    return true;
}

bool StationCatalogue::FillStationList(std::int32_t group) {
    fs::path chosen;
    if (!PrepareChosenFile(chosen))
        return false;
    m_stations.clear();
    m_stationIndex = -1;
    const StationList* list = ChosenList(chosen);
    if (!list)
        return false;
    // Group -1 maps to entry 0, the stations before the first group line. The sum is made in 64
    // bits so that the largest position cannot overflow; a position beyond the groups leaves the
    // list empty.
    const std::int64_t groupsSeen = std::int64_t{group} + 1;
    if (InRange(groupsSeen, list->StationsByGroupsSeen.size()))
        m_stations = list->StationsByGroupsSeen[static_cast<std::size_t>(groupsSeen)];
    m_stationIndex = m_stations.empty() ? -1 : 0;
    const Options& saved = m_ctx.AppSettings;
    // Compares the selected group, not the parameter, so SelectGroup has to come before this call
    // for the saved station and name to return.
    if (m_groupIndex == saved.StateIdx) {
        SelectStation(saved.CityIdx);
        m_cityStateText = saved.CityState;
    }
    return true;
}

// The pointer leads into m_stations and is good only until the next fill; a position outside the
// list gives null.
const std::string* StationCatalogue::StationItem(std::int32_t position) const {
    return InRange(position, m_stations.size()) ? &m_stations[static_cast<std::size_t>(position)] : nullptr;
}

std::string StationCatalogue::StationIdOfItem(std::int32_t position) const {
    const std::string* item = StationItem(position);
    if (!item)
        return kNoItemStationId;
    const std::size_t paren = item->find('(');
    if (paren == std::string::npos)
        return {};
    // For "Paris (LFPG)" the text after the parenthesis is "LFPG)", and the limit of four
    // characters drops the closing one.
    return std::string(FirstCharacters(std::string_view(*item).substr(paren + 1), kStationIdLength));
}

std::string StationCatalogue::PlaceNameOfItem(std::int32_t position) const {
    const std::string* item = StationItem(position);
    if (!item)
        return kNoItemPlaceName;
    const std::size_t paren = item->find('(');
    if (paren == std::string::npos)
        return {};
    // The text before the parenthesis still ends in the blank StationItemText added: "Paris "
    // becomes "Paris".
    return std::string(WithoutLastCharacter(std::string_view(*item).substr(0, paren)));
}

// With "Paris (LFPG)" selected in group "France", the edits become "LFPG" and "Paris, France",
// unless both positions equal the saved ones.
void StationCatalogue::ShowStationChoice() {
    const Options& saved = m_ctx.AppSettings;
    m_stationIdText = StationIdOfItem(m_stationIndex);
    if (m_groupIndex == saved.StateIdx && m_stationIndex == saved.CityIdx)
        m_cityStateText = saved.CityState;
    else if (InRange(m_groupIndex, m_groups.size()))
        m_cityStateText =
            PlaceNameOfItem(m_stationIndex) + ", " + m_groups[static_cast<std::size_t>(m_groupIndex)];
    else
        m_cityStateText = PlaceNameOfItem(m_stationIndex); // a list without groups: the place alone
}

// A fill that failed leaves the edits alone: deriving a choice from empty or
// stale lists would replace the user's station with the fallback "KEET".
void StationCatalogue::RadioButClick(bool international) {
    m_international = international;
    if (!FillGroupList())
        return;
    const Options& saved = m_ctx.AppSettings;
    // Back on the saved list, the saved group and station replace the first ones that
    // FillGroupList selected. The stations are filled again because that call loaded those of the
    // first group.
    if (saved.International == international) {
        SelectGroup(saved.StateIdx);
        if (!FillStationList(m_groupIndex))
            return;
        SelectStation(saved.CityIdx);
    }
    ShowStationChoice();
}

void StationCatalogue::USCountryRadioButClick() {
    RadioButClick(false);
}
void StationCatalogue::IntRadioButClick() {
    RadioButClick(true);
}

void StationCatalogue::GroupChosen() {
    if (FillStationList(m_groupIndex))
        ShowStationChoice();
}

void StationCatalogue::StationChosen() {
    ShowStationChoice();
}

void StationCatalogue::ChooseInternational(bool international) {
    if (international == m_international)
        return;
    if (international)
        IntRadioButClick();
    else
        USCountryRadioButClick();
}

void StationCatalogue::SelectGroup(std::int32_t position) {
    m_groupIndex = InRange(position, m_groups.size()) ? position : -1;
}

void StationCatalogue::SelectStation(std::int32_t position) {
    m_stationIndex = InRange(position, m_stations.size()) ? position : -1;
}

void StationCatalogue::FillFromSettings() {
    const Options& saved = m_ctx.AppSettings;
    // Set before any fill, so the saved name stays when the lists cannot be read.
    m_cityStateText = saved.CityState;
    if (saved.International)
        ChooseInternational(true);
    // With the US list saved and already chosen, no click handler has run here, so the groups must
    // have been filled earlier; otherwise no group gets selected.
    SelectGroup(saved.StateIdx);
    FillStationList(saved.StateIdx);
    // Comes last because the click handler may have derived another identifier from the lists, and
    // a saved one need not appear in them.
    m_stationIdText = saved.StationID;
}

// Copies the edits as they stand, typed text included, without deriving them from the selection
// again; either index may be -1.
void StationCatalogue::CopyToForm(SettingsForm& form) const {
    form.International = m_international;
    form.GroupIndex = m_groupIndex;
    form.StationIndex = m_stationIndex;
    form.CityState = m_cityStateText;
    form.StationID = m_stationIdText;
}

} // namespace nimbrel
