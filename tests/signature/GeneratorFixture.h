#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Settings.h"
#include "signature/SignatureGenerator.h"
#include "tests/TestSupport.h"

namespace nimbrel::test {

inline constexpr const char* kHome = "https://home.example/";
inline constexpr const char* kPlainCreatedBy = "Created by Nimbrel v1.00 \u2022 https://home.example/";
inline constexpr const char* kLinkCreatedBy =
    "Created by Nimbrel v1.00 \u2022 <a href=\"https://home.example/\">https://home.example/</a>";
inline constexpr const char* kSummary =
    "Currently in Alabaster, Alabama Clear, 46F\u00B0(7.8C\u00B0) Wind:Calm";
// The same in a rich-text signature: characters beyond ASCII as \uN? escapes.
inline constexpr const char* kRtfSummary =
    "Currently in Alabaster, Alabama Clear, 46F\\u176?(7.8C\\u176?) Wind:Calm";
// Rich text takes the plain form: HTML markup would show as text there.
inline constexpr const char* kRtfPlainCreatedBy = "Created by Nimbrel v1.00 \\u8226? https://home.example/";

// The three shipped templates in small form, default settings, an existing
// signature folder and a simple report.
class GeneratorTest : public ::testing::Test {
  protected:
    GeneratorTest() {
        ctx().AppSettings = DefaultOptions(ctx().AppDir);
        ctx().Service.HomePageAddress = kHome;
        std::filesystem::create_directories(SigFolder());
        Template("nb_text.txt", "%WEATHER%\r\n%SIGN_NIMBREL%\r\n");
        Template("nb_html.htm", "<HTML>\r\n<P>%WEATHER%<BR>\r\n%SIGN_NIMBREL%</P>\r\n</HTML>\r\n");
        Template("nb_rtf.rtf", "{\\rtf1 %WEATHER%\\par}\r\n");
        WeatherReport& w = ctx().Report;
        w.SkyConditions = "Clear";
        w.Weather = "N/A";
        w.Temperature = "46F\u00B0(7.8C\u00B0)";
        w.Wind = "Calm";
    }

    AppContext& ctx() { return h.ctx; }
    std::filesystem::path Templates() const { return h.AppDirPath() / "templates"; }
    std::filesystem::path SigFolder() const { return std::filesystem::path(h.ctx.AppSettings.SigFolder); }
    void Template(const std::string& name, std::string_view text) { WriteFile(Templates() / name, text); }
    std::string Sig(const std::string& name) const { return ReadFile(SigFolder() / name); }
    bool HasSig(const std::string& name) const { return std::filesystem::exists(SigFolder() / name); }
    SignatureRun Generate() { return GenerateSignatures(h.ctx); }

    CoreHarness h;
};

} // namespace nimbrel::test
