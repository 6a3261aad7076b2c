// A station list (nws_us.txt or nws_int.txt) as the settings dialog's
// station page reads it.
#include <memory>

#include "platform/TextFile.h"
#include "tests/TestSupport.h"
#include "tests/fuzz/FuzzCheck.h"
#include "weather/StationCatalogue.h"

using namespace nimbrel;
using fuzz::Check;

namespace {

// Groups past this many add nothing new but time.
constexpr std::int32_t kGroupsVisited = 32;

std::size_t CharacterCount(std::string_view utf8) {
    // A byte of the form 10xxxxxx continues a character and is not counted: "é" is C3 A9, and only
    // C3 adds one.
    std::size_t count = 0;
    for (char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

void CheckTexts(const std::vector<std::string>& texts, std::string_view invariant) {
    for (const std::string& text : texts)
        Check(IsValidUtf8(text) && !fuzz::ContainsLineBreak(text), invariant, text);
}

void CheckStations(const StationCatalogue& page) {
    CheckTexts(page.Stations(), "station-item-utf8");
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(page.Stations().size()); ++i) {
        const std::string id = page.StationIdOfItem(i);
        const std::string place = page.PlaceNameOfItem(i);
        Check(IsValidUtf8(id), "station-id-utf8", id);
        Check(IsValidUtf8(place), "place-name-utf8", place);
        // The limit counts characters, not bytes, so an id of four two-byte characters, eight
        // bytes long, still passes.
        Check(CharacterCount(id) <= 4, "station-id-four-characters", id);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One harness serves the whole process; files and recorded messages stay from input to input,
    // so a run must overwrite or clear them.
    static const auto harness = std::make_unique<test::CoreHarness>();
    AppContext& ctx = harness->ctx;
    const std::string_view list = fuzz::AsText(data, size);
    // Both files get the same bytes, so the input is what gets read whichever list the parity of
    // its size picks below.
    test::WriteFile(harness->AppDirPath() / kUsStationFile, list);
    test::WriteFile(harness->AppDirPath() / kIntStationFile, list);

    StationCatalogue page(ctx);
    page.ChooseInternational(size % 2 == 1);
    Check(page.FillGroupList(), "list-read");
    CheckTexts(page.Groups(), "group-name-utf8");
    const auto groups = static_cast<std::int32_t>(page.Groups().size());
    for (std::int32_t group = 0; group < std::min(groups, kGroupsVisited); ++group) {
        // Selection first, then the notice that it was made: the checks below must see the
        // stations of this group.
        page.SelectGroup(group);
        page.GroupChosen();
        CheckStations(page);
        Check(IsValidUtf8(page.CityStateText()), "city-state-utf8", page.CityStateText());
        Check(IsValidUtf8(page.StationIdText()), "station-id-text-utf8", page.StationIdText());
    }
    // Left alone, these could grow with the number of inputs, as the harness is not rebuilt.
    harness->ui.boxes.clear();
    harness->ui.errors.clear();
    return 0;
}
