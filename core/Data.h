#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/Cipher.h"
#include "core/Version.h"

namespace nimbrel {

inline constexpr const char* kProductTitle = "Nimbrel v" NIMBREL_DECIMAL_VERSION;
inline constexpr const char* kSettingsKey = "Software\\Velmaro\\Nimbrel";
inline constexpr const char* kCatalogueKey = "Software\\Velmaro\\Nimbrel\\Sigs";

// The "Font" value: colour (4 bytes) followed by a 60-byte font description.
// Nothing in the program shows a font dialog, so the bytes only travel from
// load to save.
using FontBytes = std::array<std::byte, 64>;

// The user's settings; each field is named after its stored value.
struct Options {
    std::int32_t UpdateInterval = 10;
    std::int32_t SigUpdateInterval = 5;
    std::int32_t ConnectType = 0;
    std::int32_t ProxyPort = 8080;
    std::int32_t StateIdx = 0;
    std::int32_t CityIdx = 0;
    std::int32_t MailProgram = 0;
    std::optional<FontBytes> Font;
    bool WeatherAutoUpdate = true;
    bool AutoUpdateSig = true;
    bool International = false;
    bool PersonalSigOn = false;
    bool SigOnStart = true;
    bool Cookies = true;
    bool Debug = false;
    bool StartMin = false;
    bool LaunchStartUp = true;
    bool AutoUpdate = true;
    bool CreatedBy = true;
    bool Html = true;
    std::string CityState = "Alabaster, Alabama";
    std::string ProxyPassword; // enciphered, exactly as stored
    std::string ProxyUser;
    std::string ProxyServer;
    std::string StationID = "KEET";
    std::string SigFolder; // AppDir + "sigs/"
    std::string PersonSig1 = "FirstName LastName (firstname.lastname@example.com)";
    std::string PersonSig2 = "(phone: 123-123-1234 | fax: 123-234-5478 | Cell:123-345-6789 )";
    std::string PersonSig3;
    std::string CookieFile; // AppDir + "cookies.txt"
    std::string LastUpdateCheck;
    std::string Sig_File = "nb_html.htm";
    std::string PreText = "Currently in";
};

// Values that are the installation's own rather than the user's: read from
// the settings key when present, never written by the settings dialog.
struct ServiceSettings {
    std::string WeatherServiceAddress = "https://tgftp.nws.noaa.gov/data/observations/metar/decoded/";
    // Where the download turns when the decoded folder cannot serve the
    // station: the same server's folder of raw reports, then the aviation
    // weather service's data interface.
    std::string RawServiceAddress = "https://tgftp.nws.noaa.gov/data/observations/metar/stations/";
    std::string AviationWeatherAddress = "https://aviationweather.gov/api/data/metar";
    std::string HomePageAddress = "https://velmaro.net/nimbrel/";
    std::string UpdateInfoAddress = "https://velmaro.net/nimbrel/update.ini";
    CipherKey Cipher = kDefaultCipherKey;
    // Seconds a download may run in all, every source it asks included,
    // before it ends as "Connection Lost".
    std::int32_t DownloadDeadline = 120;
};

// The decoded observation, one text per report line of interest.
struct WeatherReport {
    std::string Location;
    std::string ObservationTime;
    std::string Wind;
    std::string Visibility;
    std::string SkyConditions;
    std::string Weather;
    std::string Temperature;
    std::string DewPoint;
    std::string RelativeHumidity;
    std::string Pressure;
};

// Requests that the next completed download serves.
struct RequestFlags {
    bool SignatureRequested = false;
    bool StartupDownloadPending = false;
};

} // namespace nimbrel
