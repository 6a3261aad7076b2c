#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/AppContext.h"

namespace nimbrel {

// The values the settings dialog's controls hold when it saves; the dialog,
// nimbrel-cli and tests all fill one of these.
struct SettingsForm {
    std::string UpdateBox = "10";
    int SigIntervalPosition = 5;
    int ConnectionComboIndex = 0;
    std::string ProxyPortEdit = "8080";
    int GroupIndex = 0;
    int StationIndex = 0;
    int MailProgBoxIndex = 0;
    std::optional<FontBytes> Font;
    bool AutoDownload = true;
    bool SigIntervalChkbox = true;
    bool IntRadioBut = false;
    bool PersonalSigChk = false;
    bool SigOnStartChk = true;
    bool CookiesChk = true;
    bool StartMinChk = false;
    bool LaunchAtStartChk = true;
    bool AutoUpdateChk = true;
    bool CreatedByChk = true;
    bool HtmlCheckbox = true;
    std::string CityState;
    std::string ProxyPass; // plain text as typed; enciphered by the save
    std::string ProxyUserEdit;
    std::string ProxyServerEdit;
    std::string StationID;
    std::string SigFolderEdit;
    std::string PersonSig1Edit;
    std::string PersonSig2Edit;
    std::string PersonSig3Edit;
    std::string CookieFileEdit;
    std::string PreText;
};

inline constexpr const char* kRunEntryName = "Nimbrel";

Options DefaultOptions(std::string_view appDir);

// Fills ctx.AppSettings (and ctx.Service, ctx.FirstRun) from the store. A
// value of the wrong kind keeps its default and the load goes on with the
// next one, so one damaged value cannot reset every later setting.
void LoadSettings(AppContext& ctx);

// Writes the form to the store. A failed write stops the remaining writes,
// the start-up entry is still updated, then the failure is rethrown.
void SaveSettings(AppContext& ctx, const SettingsForm& form);

// A form holding exactly what the settings say, as the dialog shows them.
SettingsForm FormFromSettings(const AppContext& ctx);

bool IsNumberText(std::string_view text);

// The signature folder as file names are formed from it, by putting it
// directly before the name: a text naming an existing folder gets its
// trailing '/', anything else stays as it is (a prefix of the names).
std::string SigFolderPath(std::string_view text);

// A name without folder parts: no '/' or '\', not "." or "..", not empty.
bool IsPlainFileName(std::string_view name);

} // namespace nimbrel
