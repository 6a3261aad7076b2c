#include "weather/MetarDecoder.h"

#include "weather/MetarGroups.h"
#include "weather/MetarPressure.h"
#include "weather/MetarSky.h"
#include "weather/MetarTemperature.h"
#include "weather/MetarVisibility.h"
#include "weather/MetarWeather.h"
#include "weather/MetarWind.h"

namespace nimbrel {

namespace {

using namespace metar;

// A METAR is a few hundred characters; what goes on past this is no
// report, and reading it would only make the decoded text ever longer.
constexpr std::size_t kLongestReport = 4096;

// Humidity a little over 100% happens with a dew point read a degree too
// high; far beyond it, the dew point is wrong.
constexpr int kHighestHumidity = 150;

void AddLine(std::string& text, std::string_view label, const std::optional<std::string>& value) {
    if (!value)
        return;
    text += label;
    text += ": ";
    text += *value;
    text += '\n';
}

// Temperature to Relative Humidity, with what is derived from them.
void AddTemperatureLines(std::string& text, const MetarGroups& groups,
                         const std::optional<DecodedWind>& wind) {
    DecodedTemperatures t = DecodeTemperatures(groups);
    const std::optional<int> humidity =
        t.Air && t.DewPoint ? RelativeHumidity(*t.Air, *t.DewPoint) : std::optional<int>();
    // A dew point far above the temperature is a fault of the sensor.
    const bool humid = humidity.has_value() && humidity.value_or(0) <= kHighestHumidity;
    if (!humid && humidity.has_value())
        t.DewPoint.reset();
    if (t.Air) {
        AddLine(text, "Temperature", t.Air->Text);
        AddLine(text, "Windchill", WindchillText(*t.Air, wind ? wind->Mph : 0));
        if (humid)
            AddLine(text, "Heat index", HeatIndexText(*t.Air, *t.DewPoint, humidity.value_or(0)));
    }
    if (t.DewPoint)
        AddLine(text, "Dew Point", t.DewPoint->Text);
    if (humid)
        AddLine(text, "Relative Humidity", std::to_string(humidity.value_or(0)) + "%");
}

} // namespace

std::string DecodeMetar(const RawReport& report, std::string_view stationLine, const UtcTime& now) {
    const MetarGroups groups(std::string_view(report.Metar).substr(0, kLongestReport));
    const UtcTime observed = ObservationTime(report.FiledAt, groups.Time(), now);
    std::string text(stationLine);
    text += '\n';
    text += DateLine(observed);
    text += '\n';
    const std::optional<DecodedWind> wind = DecodeWind(groups);
    AddLine(text, "Wind", wind ? std::optional<std::string>(wind->Text) : std::nullopt);
    AddLine(text, "Visibility", DecodeVisibility(groups));
    AddLine(text, "Sky conditions", DecodeSky(groups));
    AddLine(text, "Weather", DecodeWeather(groups));
    AddLine(text, "Precipitation last hour", DecodeHourlyPrecipitation(groups));
    AddTemperatureLines(text, groups, wind);
    AddLine(text, "Pressure (altimeter)", DecodeAltimeter(groups));
    AddLine(text, "Pressure tendency", DecodePressureTendency(groups));
    AddLine(text, "ob", groups.Text());
    AddLine(text, "cycle", std::to_string(Cycle(observed)));
    return text;
}

} // namespace nimbrel
