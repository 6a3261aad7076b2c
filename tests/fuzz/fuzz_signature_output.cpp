// A downloaded report filled into the shipped templates by the signature
// generator: report text must not change the structure of a signature.
#include <algorithm>
#include <memory>

#include "core/Settings.h"
#include "signature/SignatureGenerator.h"
#include "tests/TestSupport.h"
#include "tests/fuzz/FuzzCheck.h"
#include "weather/ReportParser.h"

using namespace nimbrel;
using fuzz::Check;
namespace fs = std::filesystem;

namespace {

constexpr const char* kShippedTemplates[] = {"nb_text.txt", "nb_html.htm", "nb_rtf.rtf"};

class Signatures {
  public:
    Signatures() {
        ctx().AppSettings = DefaultOptions(ctx().AppDir);
        ctx().AppSettings.CityState = "Alabaster, Alabama";
        fs::create_directories(ctx().AppSettings.SigFolder);
        for (const char* name : kShippedTemplates)
            fs::copy_file(fs::path(NIMBREL_SOURCE_DATA_DIR) / "templates" / name,
                          m_harness.AppDirPath() / "templates" / name, fs::copy_options::overwrite_existing);
    }

    AppContext& ctx() { return m_harness.ctx; }

    void Generate(const WeatherReport& report) {
        ctx().Report = report;
        const SignatureRun run = GenerateSignatures(ctx());
        Check(run.Completed && run.NotWritten.empty(), "signatures-written");
    }

    std::string Read(std::string_view name) {
        return test::ReadFile(
            fs::path(ctx().AppSettings.SigFolder + std::string(kSignaturePrefix) + std::string(name)));
    }

  private:
    test::CoreHarness m_harness;
};

// Group depth of rich text; a backslash escapes the character after it.
void CheckBraceDepth(std::string_view rtf) {
    long depth = 0;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\')
            ++i;
        else if (rtf[i] == '{')
            ++depth;
        else if (rtf[i] == '}' && --depth < 0)
            return Check(false, "rtf-brace-depth-never-negative", rtf.substr(0, i + 1));
    }
    Check(depth == 0, "rtf-groups-closed", rtf);
}

std::size_t CountOf(std::string_view text, char c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

struct Shape {
    std::size_t TextLines = 0;
    std::size_t HtmlTags = 0;
};

Shape ShapeOf(Signatures& sigs) {
    return {CountOf(sigs.Read("nb_text.txt"), '\n'), CountOf(sigs.Read("nb_html.htm"), '<')};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto sigs = std::make_unique<Signatures>();
    static const Shape baseline = [] {
        sigs->Generate(ParseWeatherReport({}));
        return ShapeOf(*sigs);
    }();

    const WeatherReport report = ParseWeatherReportText(fuzz::AsText(data, size));
    sigs->Generate(report);
    const std::string rtf = sigs->Read("nb_rtf.rtf");
    Check(std::all_of(rtf.begin(), rtf.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }),
          "rtf-ascii-only", rtf);
    CheckBraceDepth(rtf);
    const Shape shape = ShapeOf(*sigs);
    Check(shape.TextLines == baseline.TextLines, "text-signature-line-count");
    // Placeholders are filled in order, each also in what earlier ones put
    // in: a placeholder name in report text is filled with the program's own
    // values (the "Created by" link among them), so only reports without one
    // must leave the markup as it was.
    const std::string summary = WeatherSummary("", "", report);
    if (summary.find('%') == std::string::npos)
        Check(shape.HtmlTags == baseline.HtmlTags, "html-markup-only-from-template");
    return 0;
}
