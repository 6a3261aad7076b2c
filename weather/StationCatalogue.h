#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/AppContext.h"

namespace nimbrel {

struct SettingsForm;

inline constexpr const char* kUsStationFile = "nws_us.txt";
inline constexpr const char* kIntStationFile = "nws_int.txt";

// The station page of the settings dialog as a model: the group list
// (CityBox1), the station list (CityBox2), their selections, the two radio
// buttons and the two edits a choice fills. The dialog mirrors this state in
// its controls after every call.
//
// Choices are compared with the settings as last loaded (ctx.AppSettings),
// never with what the page currently shows, so a saved station keeps its
// saved display name when the user comes back to it.
//
// Position -1 means "nothing selected". No operation throws: a station list
// that exists but cannot be read goes to the error report of ctx's Ui.
//
// Each list file is read and split once and kept for the catalogue's life;
// a file whose time stamp or size has changed since is read again, so a
// list replaced while the dialog is open shows at the next fill.
class StationCatalogue {
  public:
    explicit StationCatalogue(AppContext& ctx);

    // Fill operations; false when the lists could not be (re)filled, after
    // the user has been told why.
    bool FillGroupList();
    bool FillStationList(std::int32_t group);

    std::string StationIdOfItem(std::int32_t position) const;
    std::string PlaceNameOfItem(std::int32_t position) const;
    void ShowStationChoice();

    // The user's actions. The list handlers act on the selection the user
    // just made (SelectGroup / SelectStation first).
    void USCountryRadioButClick();
    void IntRadioButClick();
    void GroupChosen();
    void StationChosen();

    // Choosing a radio button runs its click handler only when the choice
    // changes, whether the user or the program chose it.
    void ChooseInternational(bool international);
    // Program-side selection and typing: they run no handler. A position
    // outside the list selects nothing.
    void SelectGroup(std::int32_t position);
    void SelectStation(std::int32_t position);
    void SetStationIdText(std::string text) { m_stationIdText = std::move(text); }
    void SetCityStateText(std::string text) { m_cityStateText = std::move(text); }

    // The station page's share of filling the dialog from the settings.
    void FillFromSettings();
    // The station page's share of what the dialog saves.
    void CopyToForm(SettingsForm& form) const;

    const std::vector<std::string>& Groups() const { return m_groups; }
    const std::vector<std::string>& Stations() const { return m_stations; }
    std::int32_t GroupIndex() const { return m_groupIndex; }
    std::int32_t StationIndex() const { return m_stationIndex; }
    bool International() const { return m_international; }
    const std::string& CityLabel() const { return m_cityLabel; }
    const std::string& StationIdText() const { return m_stationIdText; }
    const std::string& CityStateText() const { return m_cityStateText; }

  private:
    // One station list file split into groups, as it was when read.
    struct StationList {
        bool Stamped = false;
        std::filesystem::file_time_type Written;
        std::uintmax_t Size = 0;
        std::vector<std::string> Groups;
        // Station items by the count of group lines before them: [0] holds
        // those before the first group line, [n] those of group n - 1.
        std::vector<std::vector<std::string>> StationsByGroupsSeen;
    };

    bool PrepareChosenFile(std::filesystem::path& chosen);
    bool ReadReporting(const std::filesystem::path& file, std::vector<std::string>& lines);
    // The chosen list, read again only when the file has changed; null
    // after a reading error, which has gone to the error report.
    const StationList* ChosenList(const std::filesystem::path& file);
    static StationList Split(const std::vector<std::string>& lines);
    void RadioButClick(bool international);
    const std::string* StationItem(std::int32_t position) const;

    AppContext& m_ctx;
    // [0] the US list, [1] the international list.
    std::array<std::optional<StationList>, 2> m_lists;
    std::vector<std::string> m_groups;
    std::vector<std::string> m_stations;
    std::int32_t m_groupIndex = -1;
    std::int32_t m_stationIndex = -1;
    bool m_international = false;
    std::string m_cityLabel;
    std::string m_stationIdText;
    std::string m_cityStateText;
};

} // namespace nimbrel
