// What `nimbrel-cli template save` takes from outside: a display name (the
// input's first line) and a model on stdin (the rest). A name the designer
// accepts can never end its NAME comment; a model it accepts writes a SPAN
// that ends where the writer ends it and names no placeholder, and reads
// back as itself. A refusal quotes no more than a short, clean piece.
#include <algorithm>

#include "designer/DesignerInput.h"
#include "designer/TemplateFormat.h"
#include "designer/TemplateModelText.h"
#include "platform/TextFile.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace nimbrel;
using fuzz::Check;

namespace {

void CheckName(std::string_view name) {
    if (CheckDisplayName(name) != NameCheck::Valid)
        return;
    const std::string line =
        HtmlTemplateLines(SigDesign{}, {std::string(name), "https://example.org", "now"}).at(3);
    Check(line.find("-->") == line.size() - 3, "name-ends-its-comment", line);
    Check(line.find_first_of("<>", 4) == std::string::npos || line.find_first_of("<>", 4) == line.size() - 1,
          "name-adds-markup", line);
    Check(IsValidUtf8(name), "name-utf8");
}

void CheckMessage(const std::string& message) {
    Check(message.size() < 300, "message-short", message.substr(0, 300));
    Check(IsValidUtf8(message), "message-utf8");
    Check(std::none_of(message.begin(), message.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }),
          "message-no-controls");
}

// Every SPAN of the written template: the style attribute holds the four
// properties and nothing that ends it early or makes a placeholder.
void CheckSpans(const SigDesign& design) {
    for (const std::string& line : HtmlTemplateLines(design, {"fuzz", "https://example.org", "now"})) {
        for (std::size_t at = line.find("<SPAN STYLE=\""); at != std::string::npos;
             at = line.find("<SPAN STYLE=\"", at + 1)) {
            const std::size_t end = line.find('"', at + 13);
            Check(end != std::string::npos && line.compare(end, 2, "\">") == 0, "span-ends-early", line);
            const std::string style = line.substr(at + 13, end - at - 13);
            Check(style.find('%') == std::string::npos, "span-placeholder", style);
            Check(std::count(style.begin(), style.end(), ';') == 3, "span-declarations", style);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [name, text] = fuzz::FirstLineAndRest(fuzz::AsText(data, size));
    CheckName(name);
    ParsedTemplateModel model;
    try {
        model = ParseTemplateModel(text);
    } catch (const ModelFormatError& error) {
        CheckMessage(error.what());
        return 0;
    }
    CheckSpans(model.Design);
    const std::string again = FormatTemplateModel(model.Design, true);
    const ParsedTemplateModel reread = ParseTemplateModel(again);
    Check(reread.Design.Styles == model.Design.Styles && reread.Design.Shown == model.Design.Shown &&
              reread.Design.TextMode == model.Design.TextMode,
          "model-round-trip", again);
    return 0;
}
