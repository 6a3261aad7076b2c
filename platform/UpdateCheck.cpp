#include "platform/UpdateCheck.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include "core/Text.h"
#include "platform/IniFile.h"

namespace nimbrel {

namespace {

constexpr const char* kInfoSection = "Nimbrel";

std::string TrimmedOfWhitespace(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    // isspace takes only the values of an unsigned char or EOF, so a char that may be negative is
    // cast first. Text of blanks only ends with begin equal to end and gives an empty string.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// True for empty text as well. ReadDecimal therefore tests for an empty part itself, while HasHost
// lets "host:" pass with an empty port.
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A version as a whole part without leading zeros and a fraction without
// trailing ones, so that equal numbers have equal parts.
struct DecimalNumber {
    std::string Whole;
    std::string Fraction;
};

// " 01.50 " is trimmed, split into "01" and "50", and reduced to "1" and "5". "1.", ".5" and
// "1.2.3" give nothing, the last because its fraction "2.3" is not all digits.
std::optional<DecimalNumber> ReadDecimal(std::string_view text) {
    const std::string t = TrimmedOfWhitespace(text);
    const std::size_t dot = t.find('.');
    std::string whole = t.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : t.substr(dot + 1);
    if (whole.empty() || !AllDigits(whole) || !AllDigits(fraction) ||
        (dot != std::string::npos && fraction.empty()))
        return std::nullopt;
    // A whole part of zeros only is erased entirely, so "0" and "00" both become empty and compare
    // as equal.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return DecimalNumber{whole, fraction};
}

// The choice is made for each key on its own: the named section wins, and a key missing there is
// looked up among the lines before any section.
std::optional<std::string> InfoValue(const IniFile& ini, std::string_view key) {
    if (auto value = ini.Value(kInfoSection, key))
        return value;
    return ini.Value("", key);
}

// The characters RFC 3986 lets stand in a URL as they are; anything else
// (blanks, controls, quotes, bytes above ASCII) makes it no URL.
bool IsUrlCharacter(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code > 0x20 && code < 0x7F && std::string_view("\"<>\\^`{|}").find(c) == std::string_view::npos;
}

// "host", "host:port" or "[v6]:port" without the user part.
bool HasHost(std::string_view authority) {
    // The user part may hold a colon itself. "user:pw@host:80" must become "host:80" first, or the
    // colon after "user" would be taken for the start of the port.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::size_t hostEnd = authority.find(':');
    // Colons inside the brackets belong to the address. In "[::1]:443" the bracket closes at index
    // 4, so the host is the first 5 characters and the port text is ":443"; "[]" closes at index 1
    // and is refused.
    if (authority.starts_with('[')) {
        hostEnd = authority.find(']');
        if (hostEnd == std::string_view::npos || hostEnd == 1)
            return false;
        ++hostEnd;
    }
    const std::string_view host = authority.substr(0, hostEnd);
    const std::string_view port = hostEnd < authority.size() ? authority.substr(hostEnd) : std::string_view();
    // The test for the colon matters after a bracket: "[::1]x" leaves "x" as port text and is
    // refused.
    return !host.empty() && (port.empty() || (port.front() == ':' && AllDigits(port.substr(1))));
}

// "scheme:" as RFC 3986 spells it; what follows is the client's to judge.
bool HasScheme(std::string_view address) {
    const std::size_t colon = address.find(':');
    // An empty address has no colon, so it is turned away before its first character is read.
    if (colon == std::string_view::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(address[0])))
        return false;
    return std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

// Calling an empty std::function throws, so an event nobody has set is skipped.
void Raise(const std::function<void()>& event) {
    if (event)
        event();
}

} // namespace

std::optional<UpdateInfo> ParseUpdateInfo(std::string_view text) {
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    // A byte order mark left in place would become part of the first line, and its key or section
    // header would not be recognised.
    if (text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
    // Lines before any section header go into a section without a name.
    const IniFile ini = IniFile::Parse("[]\n" + std::string(text));
    const std::optional<std::string> version = InfoValue(ini, "version");
    const std::optional<std::string> url = InfoValue(ini, "url");
    if (!version || !url || url->empty() || !ReadDecimal(*version))
        return std::nullopt;
    // Only the version is trimmed here. A blank left in the URL makes IsSecureDownloadUrl refuse
    // it later.
    return UpdateInfo{TrimmedOfWhitespace(*version), *url};
}

std::optional<int> CompareVersionNumbers(std::string_view a, std::string_view b) {
    const std::optional<DecimalNumber> x = ReadDecimal(a);
    const std::optional<DecimalNumber> y = ReadDecimal(b);
    if (!x || !y)
        return std::nullopt;
    // Without leading zeros the longer whole part is the larger number: "10" beats "9" by length,
    // where comparing the text would put "10" first.
    if (x->Whole.size() != y->Whole.size())
        return x->Whole.size() < y->Whole.size() ? -1 : 1;
    if (const int c = x->Whole.compare(y->Whole); c != 0)
        return c < 0 ? -1 : 1;
    // Fractions of different length compare correctly as text, digit by digit from the left: "15"
    // is below "2", as 1.15 is below 1.2, and "1" is below "15".
    const int c = x->Fraction.compare(y->Fraction);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool IsSecureDownloadUrl(std::string_view url) {
    constexpr std::string_view kPrefix = "https://";
    if (url.size() < kPrefix.size() || !SameTextIgnoringCase(url.substr(0, kPrefix.size()), kPrefix))
        return false;
    if (!std::all_of(url.begin(), url.end(), IsUrlCharacter))
        return false;
    const std::string_view rest = url.substr(kPrefix.size());
    return HasHost(rest.substr(0, rest.find_first_of("/?#")));
}

UpdateCheck::UpdateCheck(HttpClient& http, Ui& ui, OpenUrlFn openUrl)
    : m_http(http), m_ui(ui), m_openUrl(std::move(openUrl)) {
    m_http.SetListener(this);
}

UpdateCheck::~UpdateCheck() {
    // The client is held by reference and must outlive this object; letting go of the listener
    // keeps it from calling a destroyed one.
    m_http.SetListener(nullptr);
}

void UpdateCheck::Start(const std::string& address, const HttpConnection& connection) {
    if (m_busy)
        return;
    // Fails before the busy flag is set, so CheckFailed is raised before Start returns.
    if (!HasScheme(address))
        return Fail("Update check failed: no valid update address is set");
    HttpRequestSettings& request = m_http.Request();
    request.Url = address;
    request.UserAgent = std::string("Nimbrel/") + kProgramVersion;
    // The settings belong to the client and last from one check to the next, so an earlier
    // referrer must be cleared.
    request.Referrer.clear();
    request.Connection = connection;
    // The client refuses only while it still hands over the previous
    // check's outcome; that check is as good as running, so this start is
    // dropped like any other start during a check.
    m_busy = m_http.Start();
}

void UpdateCheck::OnDone(std::string_view, std::size_t, std::string_view body) {
    Conclude(body);
}

void UpdateCheck::OnHttpError(int status) {
    Fail("Update check failed: HTTP Error #" + std::to_string(status));
}

void UpdateCheck::OnHostUnreachable() {
    Fail("Update check failed: no answer from the update server");
}

void UpdateCheck::OnConnLost() {
    Fail("Update check failed: the connection to the update server was lost");
}

void UpdateCheck::OnOutputFileError() {
    Fail("Update check failed: no memory left for the update information");
}

// The client stops a transfer itself only for a body over its limit.
void UpdateCheck::OnAborted() {
    Fail("Update check failed: the update information is too large");
}

void UpdateCheck::OnWaitTimeoutExpired() {
    OnHostUnreachable();
}

void UpdateCheck::Conclude(std::string_view body) {
    const std::optional<UpdateInfo> info = ParseUpdateInfo(body);
    if (!info)
        return Fail("Update check failed: the update information could not be read");
    const std::optional<int> order = CompareVersionNumbers(info->Version, kProgramVersion);
    if (!order || *order <= 0)
        return Finish(m_events.NoUpdateAvailable);
    if (!IsSecureDownloadUrl(info->DownloadUrl))
        return Fail("Update check failed: the download page " + info->DownloadUrl +
                    " is not an https address");

    // Still busy while the question is open: the weather timer's daily
    // check must not stack a second question on this one.
    const MsgAnswer answer =
        m_ui.MessageBox("Confirm",
                        "Nimbrel " + info->Version + " is available; you have " + kProgramVersion +
                            ".\n\nDo you want to open its download page now?\n" + info->DownloadUrl,
                        MsgIcon::Question, MsgButtons::YesNo);
    if (answer != MsgAnswer::Yes)
        return Finish(m_events.LaterUpgrade);
    // The user answered and waits for the page: a check in the background
    // would only tell the status bar, so the box says it whoever asked.
    if (!m_openUrl || !m_openUrl(info->DownloadUrl)) {
        m_ui.ShowError("Cannot open the download page " + info->DownloadUrl +
                       ": no program on this desktop opens it. Open it in your web browser.");
        return Finish(m_events.LaterUpgrade);
    }
    Finish(m_events.UpgradeStarted);
}

// Wraps the one event that takes an argument into the plain form Finish expects. The wrapper
// itself is never empty, so CheckFailed has to be tested inside it. Capturing the reason by
// reference works because Finish calls the wrapper before it returns.
void UpdateCheck::Fail(const std::string& reason) {
    Finish([this, &reason] {
        if (m_events.CheckFailed)
            m_events.CheckFailed(reason);
    });
}

void UpdateCheck::Finish(const std::function<void()>& event) {
    // Cleared before the event, so a handler finds Busy() false and the flag no longer drops a
    // Start it makes.
    m_busy = false;
    Raise(event);
}

} // namespace nimbrel
