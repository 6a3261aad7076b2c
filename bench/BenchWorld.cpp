/*
 * Builds the throwaway program folder that a benchmark runs the signature generator in. The
 * constructor makes a uniquely named scratch folder, points the store, autostart and context paths
 * into it, and fills in fixed settings, weather and templates. The destructor deletes the whole
 * tree.
 */
#include "bench/BenchWorld.h"

#include <cstdlib>

#include "core/Settings.h"
#include "mailclients/ThunderbirdSandboxCopy.h"
#include "platform/TextFile.h"

namespace nimbrel::bench {
namespace fs = std::filesystem;

namespace {

fs::path MakeScratchFolder() {
    // mkdtemp overwrites the six X's in place, so the returned string names the folder it created.
    std::string pattern = (fs::temp_directory_path() / "nimbrel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a scratch folder");
    return pattern;
}

} // namespace

std::string SampleTemplate(std::size_t bytes) {
    std::string text = "<!-- CREATED BY: Nimbrel v1.00 -->\r\n<!-- DATE: %DATETIME% -->\r\n<HTML><BODY>\r\n"
                       "<img border=\"0\" src=\"%IMAGEPATH%nb_weather.png\"><BR>\r\n";
    const std::string row =
        "<TR><TD ALIGN=\"LEFT\" BGCOLOR=\"#FFFFFF\"><SPAN STYLE=\"font-family: Tahoma; "
        "color: #1F4E79; font-size: 9pt\">%WEATHER%</SPAN><BR>%PERSONAL_MSG1%</TD></TR>\r\n";
    const std::string tail = "%COOKIE%<BR>\r\n%SIGN_NIMBREL%\r\n</BODY></HTML>\r\n";
    // Room for the tail is kept back; a size too small for any row still yields header and tail.
    while (text.size() + row.size() + tail.size() < bytes)
        text += row;
    text += tail;
    // A comment line brings the text to the exact size.
    constexpr std::size_t kCommentFrame = 10; // "<!-- " and "-->\r\n"
    // A text 25 bytes short gets 15 dots; a gap of 1 to 9 bytes cannot hold the frame and stays.
    if (text.size() + kCommentFrame <= bytes)
        text += "<!-- " + std::string(bytes - text.size() - kCommentFrame, '.') + "-->\r\n";
    return text;
}

void WriteTemplates(const fs::path& folder, std::size_t count, std::size_t bytes) {
    fs::create_directories(folder);
    const std::string text = SampleTemplate(bytes);
    const char* shipped[] = {"nb_html.htm", "nb_text.txt", "nb_rtf.rtf"};
    for (std::size_t i = 0; i < count; ++i) {
        // Index 3 becomes template_3.htm; the .txt and .rtf names receive the same HTML text.
        const std::string name = i < 3 ? shipped[i] : "template_" + std::to_string(i) + ".htm";
        WriteFileAtomic(folder / name, text);
    }
}

BenchWorld::BenchWorld(std::size_t templates, std::size_t bytes)
    : m_root(MakeScratchFolder()), m_store(m_root / "registry.sqlite3"), m_autostart(m_root / "autostart"),
      m_ctx(Ports{m_store, m_clock, m_ui, m_autostart, m_view, m_system}) {
    m_ctx.AppDir = (m_root / "app").string() + "/";
    m_ctx.TempFolder = (m_root / "cache").string();
    m_ctx.RefreshSignatureCopies = RefreshThunderbirdSignatureCopies; // as the tray runs the generator
    // Needs AppDir set, and replaces all settings, so single options are changed only afterwards.
    m_ctx.AppSettings = DefaultOptions(m_ctx.AppDir);
    m_ctx.AppSettings.PersonalSigOn = true;
    fs::create_directories(Sigs());
    WriteFileAtomic(m_ctx.AppSettings.CookieFile, "A cookie a day.\r\nAnother one.\r\n");
    m_ctx.Report = {"KEET",
                    "now",
                    "SSW (210') at 9mph (8KT)",
                    "3 mile(s)",
                    "Overcast",
                    "Light Rain; Mist",
                    "51.1F\u00B0(10.6C\u00B0)",
                    "48.9F",
                    "92%",
                    "29.61 in. Hg"};
    WriteTemplates(Templates(), templates, bytes);
}

BenchWorld::~BenchWorld() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

} // namespace nimbrel::bench
