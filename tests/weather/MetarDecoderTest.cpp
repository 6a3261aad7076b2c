/*
 * Pins down, label by label, the text that DecodeMetar makes of a raw METAR, and what
 * ReadRawReports and StationNames yield around it. The table tests share one path: ExpectLines
 * takes a case, Decode wraps it in a RawReport with a fixed station line and a fixed now, and
 * LineOf picks one labelled line for an exact comparison. The last test hands decoded text on to
 * ParseWeatherReportText, so the wording expected here also has to suit that parser.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "core/HttpClient.h"
#include "core/Text.h"
#include "platform/TextFile.h"
#include "tests/TestSupport.h"
#include "weather/MetarDecoder.h"
#include "weather/ReportParser.h"
#include "weather/StationNames.h"

namespace nimbrel {
namespace {

// A report without FiledAt states just a day and a time, and its month and year are worked out
// from this moment. It lies early in January so that a day such as 31 has to reach back over the
// year's end.
const metar::UtcTime kNow{2027, 1, 4, 6, 0};

// Without filedAt the report's own day and time group dates it, as for a source that sends no date
// line.
std::string Decode(const std::string& metar, std::optional<metar::UtcTime> filedAt = std::nullopt) {
    return DecodeMetar(RawReport{metar, filedAt}, "STATION", kNow);
}

// The value of the line with this label, or "(none)" without one.
std::string LineOf(const std::string& decoded, const std::string& label) {
    // The label has to start the line and the first match wins. Trailing blanks stay in the value,
    // and some expected texts rely on that.
    for (const std::string& line : SplitLines(decoded))
        if (line.starts_with(label + ": "))
            return line.substr(label.size() + 2);
    return "(none)";
}

struct LineCase {
    const char* Metar;
    const char* Label;
    const char* Expected;
};

// EXPECT lets the cases behind a wrong one still run; the report is added to the message to tell
// which one failed.
void ExpectLines(std::span<const LineCase> cases) {
    for (const LineCase& c : cases)
        EXPECT_EQ(LineOf(Decode(c.Metar), c.Label), c.Expected) << c.Metar;
}

// A whole report as the decoded folder served it for the same observation.
TEST(MetarDecoder, RawFolderReportGivesTheServicesText) {
    // 03:21 UTC less four hours of daylight time is 23:21 on the day before. 13 KT times 1.1508 is
    // 14.96, shown as 15 MPH. The temperatures come from T02220206 in the remarks, 22.2 and 20.6,
    // not from the whole degrees of 22/21.
    const std::string expected =
        "STATION\n"
        "Aug 11, 2021 - 11:21 PM EDT / 2021.08.12 0321 UTC\n"
        "Wind: from the SSW (210 degrees) at 15 MPH (13 KT) gusting to 25 MPH (22 KT):0\n"
        "Visibility: 10 mile(s):0\n"
        "Sky conditions: overcast\n"
        "Weather: thunder in the vicinity; light rain; Lightning observed\n"
        "Precipitation last hour: 0.16 inches\n"
        "Temperature: 72.0 F (22.2 C)\n"
        "Dew Point: 69.1 F (20.6 C)\n"
        "Relative Humidity: 90%\n"
        "Pressure (altimeter): 29.89 in. Hg (1012 hPa)\n"
        "ob: KFNT 120321Z 21013G22KT 10SM VCTS -RA SCT030 SCT055 OVC110 22/21 A2989 RMK AO2 "
        "WSHFT 0307 LTG DSNT ALQDS RAB0258 TSB0255E19 P0016 T02220206\n"
        "cycle: 3\n";
    const std::vector<RawReport> reports = ReadRawReports(
        "2021/08/12 03:21\nKFNT 120321Z 21013G22KT 10SM VCTS -RA SCT030 SCT055 OVC110 22/21 A2989 "
        "RMK AO2 WSHFT 0307 LTG DSNT ALQDS RAB0258 TSB0255E19 P0016 T02220206\n");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(DecodeMetar(reports[0], "STATION", kNow), expected);
}

TEST(MetarDecoder, Wind) {
    // The digit at the end is 0 for a gust of 49 KT and 1 for one of 53 KT. 11 MPS is 24.6 MPH,
    // shown as 25, where the rounded 21 KT would give 24. 125 degrees counts as 120 and gives ESE,
    // although SE is nearer. Of two winds the later one stands, but a group after BECMG is not
    // read. The V of a runway group, as in 1000V5000FT, also marks the direction as variable.
    const LineCase cases[] = {
        {"KXYZ 010000Z 28003KT 10SM", "Wind", "from the W (280 degrees) at 3 MPH (3 KT):0"},
        {"KXYZ 010000Z 00000KT", "Wind", "Calm:0"},
        {"KXYZ 010000Z VRB00KT", "Wind", "Calm:0"},
        {"KXYZ 010000Z 23500G00KT", "Wind", "Calm:0"},
        {"KXYZ 010000Z 00000G10KT", "Wind", "Calm gusting to 12 MPH (10 KT):0"},
        {"KXYZ 010000Z VRB03KT", "Wind", "Variable at 3 MPH (3 KT):0"},
        // Knots to miles an hour by 1.1508: 63 KT is 73 MPH.
        {"KXYZ 010000Z 36063KT", "Wind", "from the N (360 degrees) at 73 MPH (63 KT):1"},
        {"KXYZ 010000Z 26022G53KT", "Wind",
         "from the W (260 degrees) at 25 MPH (22 KT) gusting to 61 MPH (53 KT):1"},
        {"KXYZ 010000Z 26022G49KT", "Wind",
         "from the W (260 degrees) at 25 MPH (22 KT) gusting to 56 MPH (49 KT):0"},
        // Metres per second convert on their own, not through rounded knots.
        {"UXYZ 010000Z 24011MPS", "Wind", "from the WSW (240 degrees) at 25 MPH (21 KT):0"},
        // The compass point is the one of the ten-degree step.
        {"KXYZ 010000Z 01408KT", "Wind", "from the N (014 degrees) at 9 MPH (8 KT):0"},
        {"KXYZ 010000Z 12508KT", "Wind", "from the ESE (125 degrees) at 9 MPH (8 KT):0"},
        {"KXYZ 010000Z 37008KT", "Wind", "from the  (370 degrees) at 9 MPH (8 KT):0"},
        {"KXYZ 010000Z 07010G15KT 040V110", "Wind",
         "from the ENE (070 degrees) at 12 MPH (10 KT) gusting to 17 MPH (15 KT) (direction variable):0"},
        {"KXYZ 010000Z 00000KT 1/2SM R33/1000V5000FT FG", "Wind", "Calm (direction variable):0"},
        {"KXYZ 010000Z 08003KT CAVOK METAR KXYA 010000Z 00000KT", "Wind", "Calm:0"},
        {"KXYZ 010000Z 14005 5000 BECMG VRB03KT", "Wind", "(none)"},
        {"KXYZ 010000Z /////KT 10SM", "Wind", "(none)"},
    };
    ExpectLines(cases);
}

TEST(MetarDecoder, Visibility) {
    // Metres are cut to whole miles: 6000 m is 3.73 miles and gives 3. A plain group goes before
    // one with a compass direction, so 4000 3000SE gives 2, from 4000. Among groups with a
    // direction the first does not win: 7000S 5000N gives 3, where 7000 m would give 4. A bare
    // 2997 is read as metres and overrides 10SM, 1.86 miles cut to 1.
    const LineCase cases[] = {
        {"KXYZ 010000Z 10SM", "Visibility", "10 mile(s):0"},
        {"KXYZ 010000Z 07SM", "Visibility", "7 mile(s):0"},
        {"KXYZ 010000Z 1 3/4SM", "Visibility", "1 3/4 mile(s):0"},
        {"KXYZ 010000Z 1/16SM", "Visibility", "1/16 mile(s):0"},
        {"KXYZ 010000Z 2 SM BR", "Visibility", "2 mile(s):0"},
        {"KXYZ 010000Z M1/4SM", "Visibility", "less than 1/4 mile(s):1"},
        {"KXYZ 010000Z 0SM", "Visibility", "less than 1 mile:0"},
        {"KXYZ 010000Z P6SM", "Visibility", "(none)"},
        {"KXYZ 010000Z 21/2SM", "Visibility", "(none)"},
        {"EXYZ 010000Z 9999", "Visibility", "greater than 7 mile(s):0"},
        {"EXYZ 010000Z CAVOK", "Visibility", "greater than 7 mile(s):0"},
        {"EXYZ 010000Z 1600", "Visibility", "less than 1 mile:0"},
        {"EXYZ 010000Z 1700", "Visibility", "1 mile(s):0"},
        {"EXYZ 010000Z 4900", "Visibility", "3 mile(s):0"},
        {"EXYZ 010000Z 9999NDV", "Visibility", "(none)"},
        {"EXYZ 010000Z 10KM", "Visibility", "(none)"},
        // The first group in metres counts, unless 10 km or more is sent too.
        {"EXYZ 010000Z 6000 1900", "Visibility", "3 mile(s):0"},
        {"EXYZ 010000Z 7000 RA Q1012 METAR EXYA 010000Z 9999", "Visibility", "greater than 7 mile(s):0"},
        {"EXYZ 010000Z 5000 BR TEMPO 9999", "Visibility", "3 mile(s):0"},
        {"KXYZ 010000Z 10SM 07/M05 2997", "Visibility", "1 mile(s):0"},
        {"EXYZ 010000Z 3000SE", "Visibility", "1 mile(s):0"},
        {"EXYZ 010000Z 7000S 5000N", "Visibility", "3 mile(s):0"},
        {"EXYZ 010000Z 4000 3000SE", "Visibility", "2 mile(s):0"},
    };
    ExpectLines(cases);
}

TEST(MetarDecoder, SkyConditions) {
    // The height of a layer may be short, long or absent. Where several layers count, each covers
    // more than the one before it, so these cases show that the first does not win, but not
    // whether the last or the thickest does. NSC and CAVOK give no line rather than clear.
    const LineCase cases[] = {
        {"KXYZ 010000Z CLR", "Sky conditions", "clear"},
        {"EXYZ 010000Z SKC", "Sky conditions", "clear"},
        {"KXYZ 010000Z FEW030 SCT050", "Sky conditions", "partly cloudy"},
        {"KXYZ 010000Z FEW008 BKN020 OVC12", "Sky conditions", "overcast"},
        {"KXYZ 010000Z VV001", "Sky conditions", "obscured"},
        {"EXYZ 010000Z FEW300CI BKN2000", "Sky conditions", "mostly cloudy"},
        {"EXYZ 010000Z 9999 BKN", "Sky conditions", "mostly cloudy"},
        {"EXYZ 010000Z FEW020 TEMPO BKN008", "Sky conditions", "mostly clear"},
        {"EXYZ 010000Z NSC", "Sky conditions", "(none)"},
        {"EXYZ 010000Z CAVOK", "Sky conditions", "(none)"},
        {"KXYZ 010000Z CLRBLO120", "Sky conditions", "(none)"},
    };
    ExpectLines(cases);
}

TEST(MetarDecoder, PresentWeather) {
    // Weather is read up to the altimeter group, hence the A2990 behind so many cases. With Q and
    // A both sent, reading goes on to the A group, even past TEMPO; with Q1012 alone, RERA behind
    // it is ignored. Lightning and snow depth are found after it, in the remarks: 4/012 is 12
    // inches, 4/000 gives nothing. After the SQ of SQUAL no further pair has a wording, which
    // leaves a comma and a blank at the end.
    const LineCase cases[] = {
        {"KXYZ 010000Z -RA BR A2990", "Weather", "light rain; mist"},
        {"KXYZ 010000Z -SHSNRA A2990", "Weather", "light snow showers, rain"},
        {"KXYZ 010000Z +TSRAGR A2990", "Weather", "heavy rain with thunder, hail"},
        {"KXYZ 010000Z VCTSRA A2990", "Weather", "rain with thunder in the vicinity"},
        {"KXYZ 010000Z -VCTSRA A2990", "Weather", "light rain with thunder in the vicinity"},
        {"KXYZ 010000Z TS A2990", "Weather", "thunder"},
        {"KXYZ 010000Z -TS A2990", "Weather", "light with thunder"},
        {"KXYZ 010000Z VCSH A2990", "Weather", "showers in the vicinity"},
        {"KXYZ 010000Z -TSSHRA A2990", "Weather", "light rain showers"},
        {"KXYZ 010000Z FZFG A2990", "Weather", "freezing fog"},
        {"KXYZ 010000Z RERA A2990", "Weather", "rain during the past hour"},
        {"KXYZ 010000Z -SHGS A2990", "Weather", "light small hail and/or snow pellets showers"},
        {"KXYZ 010000Z +FC A2990", "Weather", "heavy funnel cloud (tornado or waterspout)"},
        {"KXYZ 010000Z SCT030CB BKN050TCU A2990", "Weather",
         "Cumulonimbus clouds, towering cumulus clouds observed"},
        {"KXYZ 010000Z CLR A2990 RMK LTG DSNT", "Weather", "Lightning observed"},
        {"KXYZ 010000Z -SN A2990 RMK 4/012", "Weather", "light snow; 12 inches of snow on ground"},
        {"KXYZ 010000Z CLR A2990 RMK 4/000", "Weather", "(none)"},
        // Weather in the remarks before the altimeter group counts, after it not.
        {"RJXX 010000Z VCSH Q1006 TEMPO -TSRA RMK A2972", "Weather",
         "showers in the vicinity; light rain with thunder"},
        {"KXYZ 010000Z CLR A2990 RMK FG", "Weather", "(none)"},
        {"EXYZ 010000Z 9999 Q1012 RERA", "Weather", "(none)"},
        // Letters are read two at a time, as the weather service reads them.
        {"EXYZ 010000Z SQ SQUAL A2990", "Weather", "squalls; squalls, "},
        {"KXYZ 010000Z - SCT050 A2990", "Weather", "(none)"},
        {"KXYZ 010000Z SA(SKC A2990", "Weather", "(none)"},
        {"KXYZ 010000Z NSW NOSIG A2990", "Weather", "(none)"},
    };
    ExpectLines(cases);
}

TEST(MetarDecoder, TemperatureAndHumidity) {
    // The T group goes before the body: T02500239 is 25.0 and 23.9, and a leading 1 in either half
    // means minus. Whole degrees are cut after conversion, so 11 C, 51.8 F, shows 51, and -21 C,
    // -5.8 F, shows -5. T11781189 starts with -17.8 C, which is -0.04 F and prints as -0.0. A dew
    // point one degree above the temperature is kept and gives 106%; one eight degrees above is
    // dropped, while the temperature stays.
    const LineCase cases[] = {
        {"KXYZ 010000Z 25/24 A2981 RMK AO2 T02500239", "Temperature", "77.0 F (25.0 C)"},
        {"KXYZ 010000Z 25/24 A2981 RMK AO2 T02500239", "Dew Point", "75.0 F (23.9 C)"},
        {"KXYZ 010000Z 25/24 A2981 RMK AO2 T02500239", "Relative Humidity", "93%"},
        // Whole degrees: F cut toward zero.
        {"EXYZ 010000Z 11/M21 Q1010", "Temperature", "51 F (11 C)"},
        {"EXYZ 010000Z 11/M21 Q1010", "Dew Point", "-5 F (-21 C)"},
        {"EXYZ 010000Z M72/M73 Q1010", "Temperature", "-97 F (-72 C)"},
        {"KXYZ 010000Z M18/M19 A2999 RMK T11781189", "Temperature", "-0.0 F (-17.8 C)"},
        {"KXYZ 010000Z 00/M00 A2999 RMK T10001006", "Temperature", "32.0 F (0.0 C)"},
        {"EXYZ 010000Z M02/M02 Q1010", "Relative Humidity", "100%"},
        {"EXYZ 010000Z 22/23 Q1010", "Relative Humidity", "106%"},
        {"EXYZ 010000Z 01/// Q1017", "Temperature", "33 F (1 C)"},
        {"EXYZ 010000Z 01/// Q1017", "Dew Point", "(none)"},
        {"EXYZ 010000Z 21/XX Q1017", "Relative Humidity", "(none)"},
        {"EXYZ 010000Z 34/08?Q1016", "Dew Point", "46 F (8 C)"},
        {"KXYZ 010000Z 14/5 A3014", "Temperature", "(none)"},
        // The remarks' tenths stand in for a garbled body group.
        {"KXYZ 010000Z CLR`08/M07 A3004 RMK AO2 T00781067", "Temperature", "46.0 F (7.8 C)"},
        // Readings beyond the possible are dropped.
        {"KXYZ 010000Z 59/20 A3004", "Temperature", "(none)"},
        {"KXYZ 010000Z 55/54 A3004", "Temperature", "131 F (55 C)"},
        {"KXYZ 010000Z M07/01 A2948", "Dew Point", "(none)"},
        {"KXYZ 010000Z M07/01 A2948", "Temperature", "19 F (-7 C)"},
    };
    ExpectLines(cases);
}

TEST(MetarDecoder, WindchillAndHeatIndex) {
    // 4 KT is 4.6 MPH, rounded to 5, and 2 C is 35.6 F, cut to 35. Windchill comes in whole
    // degrees, heat index in tenths even when the report has none. Heat index needs no wind, as
    // the 00000KT case shows, but it needs moist air: 30/25 has one, 30/10 has not.
    const LineCase cases[] = {
        {"KXYZ 010000Z 26006KT M02/M02 A2966", "Windchill", "21 F (-6 C):1"},
        {"K0CO 301100Z AUTO 32031G45KT M16/M18 A2969 RMK AO2 PWINO", "Windchill", "-23 F (-31 C):2"},
        // 4 KT is 5 MPH, the least wind with a windchill; 3 KT is 3 MPH.
        {"KXYZ 010000Z 26004KT M02/M02 A2966", "Windchill", "23 F (-5 C):1"},
        {"KXYZ 010000Z 26003KT M02/M02 A2966", "Windchill", "(none)"},
        // 2 C is 35 F, the warmest with a windchill; 3 C is 37 F.
        {"KXYZ 010000Z 26010KT 02/M02 A2966", "Windchill", "26 F (-3 C):1"},
        {"KXYZ 010000Z 26010KT 03/M02 A2966", "Windchill", "(none)"},
        {"KXYZ 010000Z 00000KT M10/M12 A2966", "Windchill", "(none)"},
        {"K0R3 251555Z AUTO 36005KT 10SM 30/25 A2996 RMK AO2", "Heat index", "96.8 F (36.0 C):1"},
        {"K2LS 121420Z AUTO 00000KT 10SM SCT025 BKN029 BKN046 30/23 A3013 RMK AO2", "Heat index",
         "93.4 F (34.1 C):1"},
        {"KXYZ 010000Z 24004KT 30/10 A2994", "Heat index", "(none)"},
    };
    ExpectLines(cases);
}

TEST(MetarDecoder, PressureAndRemarks) {
    // Inches to hPa is cut: 30.00 is 1015.9 and gives 1015. hPa to inches is rounded: 1006 is
    // 29.707 and gives 29.71. With Q and A both in the body each unit comes from its own group,
    // but an A group after RMK is not used. In 58036 the 8 means lower and 036 is 3.6 hPa, or 0.11
    // inches. A P group counts in the remarks alone, in hundredths of an inch.
    const LineCase cases[] = {
        {"KXYZ 010000Z A2981", "Pressure (altimeter)", "29.81 in. Hg (1009 hPa)"},
        {"KXYZ 010000Z A3030", "Pressure (altimeter)", "30.3 in. Hg (1026 hPa)"},
        {"KXYZ 010000Z A3000", "Pressure (altimeter)", "30 in. Hg (1015 hPa)"},
        {"KXYZ 010000Z A2961", "Pressure (altimeter)", "29.61 in. Hg (1002 hPa)"},
        {"EXYZ 010000Z Q0994", "Pressure (altimeter)", "29.35 in. Hg (0994 hPa)"},
        {"EXYZ 010000Z Q 1011", "Pressure (altimeter)", "29.85 in. Hg (1011 hPa)"},
        {"EXYZ 010000Z Q1006 A2972", "Pressure (altimeter)", "29.72 in. Hg (1006 hPa)"},
        {"RJXX 010000Z Q1006 RMK A2972", "Pressure (altimeter)", "29.71 in. Hg (1006 hPa)"},
        {"EXYZ 010000Z Q////", "Pressure (altimeter)", "(none)"},
        {"KXYZ 010000Z A2981 RMK 53006", "Pressure tendency",
         "0.02 inches (0.6 hPa) higher than three hours ago"},
        {"KXYZ 010000Z A2981 RMK 58036", "Pressure tendency",
         "0.11 inches (3.6 hPa) lower than three hours ago"},
        {"KXYZ 010000Z A2981 RMK 54000", "Pressure tendency", "the same as three hours ago"},
        {"KXYZ 010000Z A2981 RMK PRESFR 58036", "Pressure tendency",
         "falling rapidly - 0.11 inches (3.6 hPa) lower than three hours ago"},
        {"KXYZ 010000Z A2981 RMK P0000", "Precipitation last hour", "A trace"},
        {"KXYZ 010000Z A2981 RMK P0016", "Precipitation last hour", "0.16 inches"},
        {"KXYZ 010000Z A2981 P0016", "Precipitation last hour", "(none)"},
    };
    ExpectLines(cases);
}

TEST(MetarDecoder, DateLineInEasternTime) {
    struct Case {
        metar::UtcTime FiledAt;
        const char* Date;
        const char* Cycle;
    };
    // The cycle is the UTC hour, moved on to the next one late in the hour: 04:30 stays at 4,
    // 07:53 gives 8 and 23:45 wraps to 0. On March 10 the minute after 01:59 EST is 03:00 EDT; on
    // November 3 the minute after 01:59 EDT is 01:00 EST.
    const Case cases[] = {
        {{2017, 7, 29, 7, 53}, "Jul 29, 2017 - 03:53 AM EDT / 2017.07.29 0753 UTC", "8"},
        {{2006, 1, 10, 20, 53}, "Jan 10, 2006 - 03:53 PM EST / 2006.01.10 2053 UTC", "21"},
        {{2024, 1, 1, 4, 30}, "Dec 31, 2023 - 11:30 PM EST / 2024.01.01 0430 UTC", "4"},
        {{2024, 6, 1, 16, 0}, "Jun 01, 2024 - 12:00 PM EDT / 2024.06.01 1600 UTC", "16"},
        {{2024, 6, 1, 4, 0}, "Jun 01, 2024 - 12:00 AM EDT / 2024.06.01 0400 UTC", "4"},
        {{2024, 6, 1, 23, 45}, "Jun 01, 2024 - 07:45 PM EDT / 2024.06.01 2345 UTC", "0"},
        // Daylight time from 2 AM of the second Sunday of March to 2 AM of
        // the first Sunday of November.
        {{2024, 3, 10, 6, 59}, "Mar 10, 2024 - 01:59 AM EST / 2024.03.10 0659 UTC", "7"},
        {{2024, 3, 10, 7, 0}, "Mar 10, 2024 - 03:00 AM EDT / 2024.03.10 0700 UTC", "7"},
        {{2024, 11, 3, 5, 59}, "Nov 03, 2024 - 01:59 AM EDT / 2024.11.03 0559 UTC", "6"},
        {{2024, 11, 3, 6, 0}, "Nov 03, 2024 - 01:00 AM EST / 2024.11.03 0600 UTC", "6"},
    };
    for (const Case& c : cases) {
        // The report itself says 010000Z, which fits none of the dates, so this also shows that
        // FiledAt goes before the time group.
        const std::vector<std::string> lines = SplitLines(Decode("KXYZ 010000Z 00000KT", c.FiledAt));
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.Date);
        EXPECT_EQ(LineOf(Decode("KXYZ 010000Z 00000KT", c.FiledAt), "cycle"), c.Cycle) << c.Date;
    }
}

// A report may lie somewhat ahead of now: day 05 at 00:30 is 18.5 hours later and still stays in
// January. An hour of 27 makes the time group unreadable.
TEST(MetarDecoder, ReportWithoutDateLineLiesInTheLatestMonthThatFits) {
    // Now is 2027-01-04 06:00 UTC.
    EXPECT_EQ(SplitLines(Decode("KXYZ 040553Z 00000KT"))[1],
              "Jan 04, 2027 - 12:53 AM EST / 2027.01.04 0553 UTC");
    // January 31 would be almost four weeks ahead, so the month before is taken, and with it the
    // year 2026.
    EXPECT_EQ(SplitLines(Decode("KXYZ 312353Z 00000KT"))[1],
              "Dec 31, 2026 - 06:53 PM EST / 2026.12.31 2353 UTC");
    EXPECT_EQ(SplitLines(Decode("KXYZ 050030Z 00000KT"))[1],
              "Jan 04, 2027 - 07:30 PM EST / 2027.01.05 0030 UTC");
    // No readable time group: the time it was received.
    EXPECT_EQ(SplitLines(Decode("KXYZ 012700Z 00000KT"))[1],
              "Jan 04, 2027 - 01:00 AM EST / 2027.01.04 0600 UTC");
}

TEST(MetarDecoder, InputForms) {
    // The raw folder: date line, then the report, which may wrap.
    std::vector<RawReport> r =
        ReadRawReports("2017/07/29 07:53\r\nKEET 290753Z AUTO 28003KT\r\n  10SM OVC013\r\n");
    ASSERT_EQ(r.size(), 1u);
    // The CR line ends are gone, and the wrapped line is joined with one blank in place of its
    // indent.
    EXPECT_EQ(r[0].Metar, "KEET 290753Z AUTO 28003KT 10SM OVC013");
    ASSERT_TRUE(r[0].FiledAt.has_value());
    EXPECT_EQ(r[0].FiledAt->Minute, 53);
    EXPECT_EQ(StationOf(r[0]), "KEET");

    // The aviation weather service: newest first, METAR or SPECI in front.
    r = ReadRawReports("SPECI KEET 290812Z 28005KT 10SM CLR 26/24 A2981\n"
                       "METAR KEET 290753Z AUTO 28003KT 10SM OVC013 25/24 A2981\n");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].Metar, "KEET 290812Z 28005KT 10SM CLR 26/24 A2981");
    EXPECT_FALSE(r[0].FiledAt.has_value());

    // Bare lines, a continuation that starts with a group that is no station.
    r = ReadRawReports("KEET 290753Z AUTO 28003KT\nRMK AO2\nKXYZ 290753Z 00000KT\n");
    // Two reports from three lines: RMK AO2 goes to the report above it, while KXYZ opens a new
    // one.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].Metar, "KEET 290753Z AUTO 28003KT RMK AO2");

    // No METAR at all.
    EXPECT_TRUE(ReadRawReports("").empty());
    EXPECT_TRUE(ReadRawReports("\n\n  \n").empty());
    // A page or message sent in place of a report must give an empty list, not a report made of
    // its words.
    EXPECT_TRUE(ReadRawReports("<html><body>Not found</body></html>").empty());
    EXPECT_TRUE(ReadRawReports("2017/07/29 07:53\n").empty());
    EXPECT_TRUE(ReadRawReports("No reports found for ids=KXYZ").empty());
}

TEST(MetarDecoder, StationLineFromTheStationLists) {
    test::TempDir dir;
    {
        // Each temporary stream is closed at the end of its statement, so both lists are complete
        // before StationNames is built. A line with * sets the region for the code^name lines
        // below it; the header ahead of the first one is passed over.
        std::ofstream(dir / "nws_us.txt") << "Header line\r\n*Alabama\r\nKEET^Alabaster\r\n";
        std::ofstream(dir / "nws_int.txt") << "*Albania\nLATI^Tirana\n";
    }
    StationNames names(dir.Path());
    EXPECT_EQ(names.StationLine("KEET"), "Alabaster, Alabama (KEET)");
    EXPECT_EQ(names.StationLine("keet"), "Alabaster, Alabama (KEET)");
    EXPECT_EQ(names.StationLine("LATI"), "Tirana, Albania (LATI)");
    // A station in no list, or a missing folder as below, falls back to the bare code.
    EXPECT_EQ(names.StationLine("KXYZ"), "KXYZ");
    StationNames nowhere(dir / "missing");
    EXPECT_EQ(nowhere.StationLine("KEET"), "KEET");
}

// What comes from the network never breaks the text: only printable ASCII
// reaches the ob: line, and the parser reads every decoded line.
TEST(MetarDecoder, GarbledReportsStayReadable) {
    // 0xC3 and 0x01 are dropped, 0x28 is a plain parenthesis and stays, and the tab becomes a
    // blank. Dropping 0xFF leaves the blank before it, so the expected ob: line ends in one.
    const std::string decoded = Decode("KXYZ 010000Z \xC3\x28\x01 28003KT\t10SM CLR 15/10 A2992 \xFF");
    EXPECT_TRUE(IsValidUtf8(decoded));
    EXPECT_EQ(LineOf(decoded, "ob"), "KXYZ 010000Z ( 28003KT 10SM CLR 15/10 A2992 ");
    EXPECT_EQ(LineOf(decoded, "Wind"), "from the W (280 degrees) at 3 MPH (3 KT):0");
    const WeatherReport w = ParseWeatherReportText(decoded);
    EXPECT_EQ(w.Location, "STATION");
    // A report of a megabyte of weather groups decodes to a bounded text.
    std::string huge = "KXYZ 010000Z";
    while (huge.size() < kMaxReportBytes)
        huge += " +FC";
    // The report holds +FC about 260,000 times. Spelling out each of them would make the text more
    // than ten times as long as the input.
    EXPECT_LT(Decode(huge).size(), 64u * 1024);
    // A label inside the report cannot pose as a line of its own.
    EXPECT_EQ(ParseWeatherReportText(Decode("KXYZ 010000Z CLR Sky conditions:fake A2992")).SkyConditions,
              "Clear");
    EXPECT_EQ(w.Wind, "W (280') at 3mph (3KT)");
    EXPECT_EQ(w.SkyConditions, "Clear");
    EXPECT_EQ(w.Temperature, "59F\u00B0(15C\u00B0)");
}

} // namespace
} // namespace nimbrel
