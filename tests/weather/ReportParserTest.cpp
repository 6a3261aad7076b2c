/*
 * Checks how a decoded weather report becomes the fields of a WeatherReport, and how
 * WeatherSummary joins them into one line. Text goes in by three ways: ParseWeatherReport takes
 * lines, ParseWeatherReportText takes raw bytes, and ReadWeatherReport reads weather.dat from the
 * temp folder and leaves the result in the context. The station and the time are known by their
 * place as the first two lines, the other values by their labels. IsDecodedReport is tested apart,
 * as a yes or no on a whole body.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "core/HttpClient.h"

#include "platform/TextFile.h"
#include "tests/TestSupport.h"
#include "weather/ReportParser.h"

namespace nimbrel {
namespace {

const std::string kLine1 = "SAMPLE FIELD, XX, United States (KXYZ) 00-00N 000-00W 10M";
const std::string kLine2 = "Jan 10, 2006 - 03:53 PM EST / 2006.01.10 2053 UTC";

// The lines end in CR LF, which must not show up in a value. Other tests damage this text or store
// it as a file.
std::string TwelveLineReport() {
    return kLine1 + "\r\n" + kLine2 + "\r\n" +
           "Wind: from the SSW (200 degrees) at 7 MPH (6 KT):0\r\n"
           "Visibility: 10 mile(s):0\r\n"
           "Sky conditions: overcast\r\n"
           "Weather: light rain; mist\r\n"
           "Temperature: 46.0 F (7.8 C)\r\n"
           "Dew Point: 42.1 F (5.6 C)\r\n"
           "Relative Humidity: 86%\r\n"
           "Pressure (altimeter): 29.87 in. Hg (1011 hPa)\r\n"
           "ob: KXYZ 102053Z 20006KT 10SM -RA BR OVC021 08/06 A2987\r\n"
           "cycle: 21\r\n";
}

TEST(ReportParser, TwelveLineReportGivesEveryField) {
    const WeatherReport w = ParseWeatherReportText(TwelveLineReport());
    EXPECT_EQ(w.Location, kLine1);
    EXPECT_EQ(w.ObservationTime, kLine2);
    EXPECT_EQ(w.Wind, "SSW (200') at 7mph (6KT)");
    EXPECT_EQ(w.Visibility, "10 mile(s)");
    EXPECT_EQ(w.SkyConditions, "Overcast");
    EXPECT_EQ(w.Weather, "Light Rain; Mist");
    // 46.0 loses its zero tenth while 7.8 keeps its own; the dew point below is left in the form
    // it came in.
    EXPECT_EQ(w.Temperature, "46F\u00B0(7.8C\u00B0)");
    EXPECT_EQ(w.DewPoint, "42.1 F (5.6 C)");
    EXPECT_EQ(w.RelativeHumidity, "86%");
    EXPECT_EQ(w.Pressure, "29.87 in. Hg (1011 hPa)");
    EXPECT_EQ(
        WeatherSummary("Currently in", "Alabaster, Alabama", w),
        "Currently in Alabaster, Alabama Overcast, Light Rain; Mist 46F\u00B0(7.8C\u00B0) Wind:SSW (200') at "
        "7mph (6KT)");
}

TEST(ReportParser, SingleLinesAreShortenedAsDescribed) {
    struct Case {
        const char* line;
        std::string WeatherReport::*field;
        const char* expected;
    };
    // Sky words get a capital and small letters with the double blank kept. A label with nothing
    // behind it gives an empty value, not N/A.
    const Case cases[] = {
        {"Temperature: 46 F (8 C)", &WeatherReport::Temperature, "46F\u00B0(8C\u00B0)"},
        {"Temperature: -25.1 F (-31.7 C)", &WeatherReport::Temperature, "-25.1F\u00B0(-31.7C\u00B0)"},
        {"Wind: from the N (360 degrees) at 10 MPH (9 KT) gusting to 20 MPH (17 KT):0", &WeatherReport::Wind,
         "N (360') at 10mph (9KT) gusting to 20mph (17KT)"},
        {"Wind: Calm:0", &WeatherReport::Wind, "Calm"},
        {"Visibility: less than 1 mile:0", &WeatherReport::Visibility, "less than 1 mile"},
        {"Sky conditions: MOSTLY  CLOUDY", &WeatherReport::SkyConditions, "Mostly  Cloudy"},
        {"Temperature:", &WeatherReport::Temperature, ""},
        {"Weather: ", &WeatherReport::Weather, ""},
        {"  note: Relative Humidity: 50%", &WeatherReport::RelativeHumidity,
         "50%"}, // label anywhere in the line
    };
    for (const Case& c : cases) {
        // The two fixed lines and two fillers bring the count to five; with fewer, the value would
        // be N/A whatever its line says.
        const WeatherReport w = ParseWeatherReport({kLine1, kLine2, "x", "y", c.line});
        EXPECT_EQ(w.*c.field, c.expected) << c.line;
    }
}

// This matters for decoded reports, whose ob: line comes late and repeats text from the network: a
// label inside it could replace a real value.
TEST(ReportParser, LastLineWithALabelWins) {
    const WeatherReport w =
        ParseWeatherReport({kLine1, kLine2, "Temperature: 10 F (-12 C)", "x", "Temperature: 11 F (-11 C)"});
    EXPECT_EQ(w.Temperature, "11F\u00B0(-11C\u00B0)");
}

TEST(ReportParser, ShortFilesGiveNotAvailableEverywhere) {
    // Runs from no line to four, cutting the vector to its first n. Four are still too few,
    // although two of them carry labels.
    for (std::size_t n = 0; n < 5; ++n) {
        std::vector<std::string> lines{kLine1, kLine2, "Wind: Calm:0", "Temperature: 46 F (8 C)"};
        lines.resize(std::min(n, lines.size()));
        const WeatherReport w = ParseWeatherReport(lines);
        EXPECT_EQ(w.Location, "N/A") << n;
        EXPECT_EQ(w.Temperature, "N/A") << n;
    }
    const WeatherReport four =
        ParseWeatherReport({kLine1, kLine2, "Wind: Calm:0", "Temperature: 46 F (8 C)"});
    // Weather that is N/A is left out of the summary, while sky, temperature and wind show it.
    EXPECT_EQ(WeatherSummary("Currently in", "Alabaster, Alabama", four),
              "Currently in Alabaster, Alabama N/A, N/A Wind:N/A");
}

TEST(ReportParser, SummaryWithoutWeatherOrSkyLine) {
    const WeatherReport noWeather = ParseWeatherReport(
        {kLine1, kLine2, "Sky conditions: clear", "Temperature: 46.0 F (7.8 C)", "Wind: Calm:0"});
    EXPECT_EQ(WeatherSummary("Currently in", "Alabaster, Alabama", noWeather),
              "Currently in Alabaster, Alabama Clear, 46F\u00B0(7.8C\u00B0) Wind:Calm");

    const WeatherReport noSky =
        ParseWeatherReport({kLine1, kLine2, "Temperature: 46 F (8 C)", "Wind: Calm:0", "z"});
    EXPECT_EQ(WeatherSummary("In", "Here", noSky), "In Here N/A, 46F\u00B0(8C\u00B0) Wind:Calm");

    // A default WeatherReport holds empty strings, not N/A, so the weather part is not left out:
    // the comma is followed by three blanks, with the empty weather and temperature between them.
    EXPECT_EQ(WeatherSummary("Currently in", "Alabaster, Alabama", WeatherReport{}),
              "Currently in Alabaster, Alabama ,   Wind:");
}

TEST(ReportParser, RealReports) {
    struct Case {
        const char* file;
        const char* wind;
        const char* temperature;
        const char* weather;
    };
    const Case cases[] = {
        {"report_pymetar-KEET.TXT", "SSW (210') at 9mph (8KT) gusting to 17mph (15KT) (direction variable)",
         "51.1F\u00B0(10.6C\u00B0)", "Light Rain; Mist"},
        {"report_pixiereport-KFNT.TXT", "SSW (210') at 15mph (13KT) gusting to 25mph (22KT)",
         "72F\u00B0(22.2C\u00B0)", "Thunder In The Vicinity; Light Rain; Lightning Observed"},
        {"report_pymetar-KPDX.TXT", "Calm (direction variable)", "46.9F\u00B0(8.3C\u00B0)", "Fog"},
        {"report_pixiereport-SVCJ.TXT", "Calm", "87F\u00B0(31C\u00B0)", "N/A"},
    };
    for (const Case& c : cases) {
        const WeatherReport w = ParseWeatherReportText(ReadFileBytes(test::DataFile(c.file)));
        EXPECT_EQ(w.Wind, c.wind) << c.file;
        EXPECT_EQ(w.Temperature, c.temperature) << c.file;
        EXPECT_EQ(w.Weather, c.weather) << c.file;
    }
}

TEST(ReportParser, OddRealReports) {
    // A CR inside the station line ends that line early.
    const WeatherReport cr = ParseWeatherReportText(ReadFileBytes(test::DataFile("report_pymetar-CWKM.TXT")));
    // The second line is taken as the time by its place, so the rest of the broken station line
    // lands there.
    EXPECT_EQ(cr.ObservationTime, "M");
    // A download cut short mid-line still gives the lines that arrived.
    const WeatherReport cut =
        ParseWeatherReportText(ReadFileBytes(test::DataFile("report_pymetar-CWLM.TXT")));
    EXPECT_NE(cut.Temperature, "N/A");
    EXPECT_EQ(cut.Weather, "N/A");
}

TEST(ReportParser, ZeroByteEndsTheTextAndWindows1252IsConverted) {
    std::string text = TwelveLineReport();
    text.replace(text.find("46.0 F"), 6, "46.0 F");
    const std::size_t cut = text.find("Dew Point");
    // The byte is built with a count, since a literal of one zero byte would be taken as an empty
    // C string and insert nothing.
    text.insert(cut, std::string(1, '\0'));
    const WeatherReport w = ParseWeatherReportText(text);
    EXPECT_EQ(w.Temperature, "46F\u00B0(7.8C\u00B0)");
    EXPECT_EQ(w.DewPoint, "N/A");

    const WeatherReport latin = ParseWeatherReportText("Z\xFCrich\r\nt\r\na\r\nb\r\nc\r\n");
    EXPECT_EQ(latin.Location, "Z\u00FCrich");
}

TEST(ReportParser, ReadWeatherReportFromTempFolder) {
    test::CoreHarness h;
    test::WriteFile(std::filesystem::path(h.ctx.TempFolder) / "weather.dat", TwelveLineReport());
    ReadWeatherReport(h.ctx);
    EXPECT_EQ(h.ctx.Report.SkyConditions, "Overcast");

    std::filesystem::remove(std::filesystem::path(h.ctx.TempFolder) / "weather.dat");
    EXPECT_THROW(ReadWeatherReport(h.ctx), std::runtime_error);
    // A failed read throws and also resets the report, so the Overcast read before does not
    // linger.
    EXPECT_EQ(h.ctx.Report.SkyConditions, "N/A");
    EXPECT_EQ(h.ctx.Report.Location, "N/A");
}

// Something else in the place of the stored report (a FIFO, a device, a file
// larger than any download) is refused at once, naming the file and why.
TEST(ReportParser, StoredReportThatIsNoReportFileIsRefusedAtOnce) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* why;
    };
    // Opening a FIFO for reading can block until a writer comes, and /dev/zero never ends, so both
    // have to be told by their type, not by reading them. The ASSERT in the first lambda leaves
    // that lambda alone, not the test.
    const Case cases[] = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "not a regular file"},
        {"over the download limit",
         [](const fs::path& p) {
             test::WriteFile(p, TwelveLineReport());
             // Grows the file with zero bytes to one byte over the limit. The twelve good lines
             // stay in front, so its size is the sole reason to refuse it.
             fs::resize_file(p, kMaxReportBytes + 1);
         },
         "larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        // mkfifo and create_symlink fail on a path that exists, so each case starts with a harness
        // of its own.
        test::CoreHarness h;
        const fs::path file = fs::path(h.ctx.TempFolder) / "weather.dat";
        c.make(file);
        // Set beforehand so that the N/A checked after the read proves a reset.
        h.ctx.Report.SkyConditions = "Overcast";
        try {
            ReadWeatherReport(h.ctx);
            ADD_FAILURE() << c.name << ": read";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot read " + file.string() + ": it is " + c.why) << c.name;
        }
        EXPECT_EQ(h.ctx.Report.SkyConditions, "N/A") << c.name;
    }
}

// Odd characters after a label, or text before it that a rewrite changes,
// must neither split a character nor shift the value.
TEST(ReportParser, EveryValueIsValidUtf8AndStartsAfterTheLabel) {
    struct Case {
        const char* line;
        std::string WeatherReport::*field;
        const char* expected;
    };
    // The value starts one whole character after the label, usually a blank. The odd characters
    // here take two, three and four bytes in UTF-8, so skipping a single byte would leave a broken
    // rest. The :0 parts and the F ahead of a label are there because rewriting them after the
    // label's position was taken would shift the value.
    const Case cases[] = {
        {"Wind:\u00DF", &WeatherReport::Wind, ""},
        {"Wind:\u00DFcalm", &WeatherReport::Wind, "calm"},
        {"Visibility:\u20AC2 miles:0", &WeatherReport::Visibility, "2 miles"},
        {"Sky conditions:\U0001F600clear", &WeatherReport::SkyConditions, "Clear"},
        {"Temperature: F (8 C)", &WeatherReport::Temperature, "\u00B0(8C\u00B0)"},
        {"x:0:0 Visibility: 3 miles:0", &WeatherReport::Visibility, "3 miles"},
        {"a F b Temperature: 46 F (8 C)", &WeatherReport::Temperature, "46F\u00B0(8C\u00B0)"},
        {"from the from the Wind: from the N (10 degrees) at 5 MPH (4 KT)", &WeatherReport::Wind,
         "N (10') at 5mph (4KT)"},
    };
    for (const Case& c : cases) {
        const WeatherReport w = ParseWeatherReport({kLine1, kLine2, "x", "y", c.line});
        EXPECT_EQ(w.*c.field, c.expected) << c.line;
        EXPECT_TRUE(IsValidUtf8(w.*c.field)) << c.line;
    }
}

TEST(ReportParser, OnlyADecodedReportCountsAsOne) {
    struct Case {
        const char* name;
        std::string body;
        bool report;
    };
    // A report needs at least five lines and one known label: the page fails with six lines and no
    // label, the third case with two labels in four lines. A zero byte ends the text, so one in
    // front leaves nothing. The binary case states its length of 18 because the literal holds zero
    // bytes.
    const Case cases[] = {
        {"twelve lines", TwelveLineReport(), true},
        {"five lines, one label", "a\nb\nc\nd\nWind: Calm:0\n", true},
        {"four lines", "a\nb\nWind: Calm:0\nTemperature: 1 F (0 C)\n", false},
        {"no label", "<html>\n<head>\n<title>Error</title>\n</head>\n<body>busy</body>\n</html>\n", false},
        {"zero byte first", std::string(1, '\0') + TwelveLineReport(), false},
        {"binary", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\xFF\xFE", 18), false},
        {"empty", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDecodedReport(c.body), c.report) << c.name;
}

} // namespace
} // namespace nimbrel
