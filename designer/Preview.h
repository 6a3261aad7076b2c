#pragma once

#include <string>
#include <vector>

#include "core/AppContext.h"
#include "designer/SigDesign.h"

namespace nimbrel {

// The settings dialog's current texts (unsaved edits included) that the
// designer shows.
struct DialogTexts {
    std::string PreText;
    std::string PersonSig[3];
};

// The texts that stand for the placeholders while designing.
struct PreviewValues {
    std::string Weather;
    std::string Cookie;
    std::string CreatedBy;
    std::string Personal[3];
};

// The dialog's pre-text, the saved city, and the current report; in HTML the
// report's values are escaped, since they come from the network.
std::string DesignerWeatherLine(const AppContext& ctx, const DialogTexts& texts, bool html);

// Picks a cookie from the CookieFile setting (throws when it cannot be
// read) and gathers the other values.
PreviewValues CollectPreviewValues(const AppContext& ctx, const DialogTexts& texts, bool html);

// The HTML viewer's lines: separator, table, picture by its full path, the
// shown fields in their tags, no header and no markers.
std::vector<std::string> HtmlPreviewLines(const SigDesign& design, const PreviewValues& values);
// The text box's lines: each shown part's text, nothing else.
std::vector<std::string> TextPreviewLines(const SigDesign& design, const PreviewValues& values);

// A loaded template's lines with the designer's values in place of the
// placeholders ("%DATETIME%" stays), for showing it as it is.
std::vector<std::string> FillLoadedTemplate(std::vector<std::string> lines, const PreviewValues& values,
                                            const std::string& appDir);

} // namespace nimbrel
