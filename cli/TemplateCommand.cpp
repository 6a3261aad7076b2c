/*
 * Prints a template as model text, or saves one from model text on standard input. Showing looks
 * the name up in the catalogue, loads the file into a design and formats that. Saving checks the
 * name and the input size before it starts the application context, then parses the model,
 * resolves its picture and compares it with the stored templates before writing. Bad names and
 * malformed models end as usage errors, while a template that cannot be found ends as a failure.
 */
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>

#include "cli/CliApp.h"
#include "cli/Commands.h"
#include "core/Settings.h"
#include "core/TemplateCatalogue.h"
#include "designer/DesignerInput.h"
#include "designer/TemplateDesigner.h"
#include "designer/TemplateLoad.h"
#include "designer/TemplateModelText.h"
#include "designer/TemplateSave.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

// Far more than any model the designer makes (about 1 KiB).
constexpr std::size_t kMaxModelInput = 64 * 1024;

constexpr const char* kTemplateUsage = "usage: nimbrel-cli template show DISPLAY-NAME\n"
                                       "       nimbrel-cli template save DISPLAY-NAME [--edit] < MODEL";

int NoSuchTemplate(const std::string& displayName) {
    std::cerr << "No template is named \"" << ShortQuote(displayName, 120)
              << "\" (letter case counts; nimbrel-cli templates lists them)\n";
    return kExitFailure;
}

// The template the list would load under this name, read as the page reads
// it; nothing when the name is unknown or names a rich-text template.
std::optional<LoadedTemplate> LoadByDisplayName(AppContext& ctx, const std::string& displayName) {
    const std::optional<CatalogueEntry> entry = FindTemplateEntry(ctx, displayName);
    if (!entry || IsRichTextName(entry->FileName))
        return std::nullopt;
    return ReadTemplateFile(ctx, *entry);
}

int ShowTemplate(const std::string& displayName) {
    CliApp app;
    AppContext& ctx = StartLikeTheTray(app);
    const std::optional<CatalogueEntry> entry = FindTemplateEntry(ctx, displayName);
    // Tested before LoadByDisplayName, which returns nothing both for rich-text templates and for
    // unknown names; here the two get different messages.
    if (entry && IsRichTextName(entry->FileName)) {
        std::cerr << "The template \"" << displayName << "\" (" << entry->FileName
                  << ") is a rich-text template; the designer cannot show it\n";
        return kExitFailure;
    }
    const std::optional<LoadedTemplate> loaded = LoadByDisplayName(ctx, displayName);
    if (!loaded)
        return NoSuchTemplate(displayName);
    SigDesign design;
    ApplyLoadedTemplate(ctx, *loaded, design);
    std::cout << FormatTemplateModel(design, loaded->ReadBack.Editable);
    return kExitOk;
}

// A plain name is a picture already in the images folder; anything else is
// a path to a picture, copied there when the template is written.
std::string ResolvePicture(const AppContext& ctx, const std::string& picture) {
    if (picture.empty())
        return {};
    const fs::path path = IsPlainFileName(picture) ? ImagesFolder(ctx) / picture : fs::path(picture);
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as no file instead of raising a
    // filesystem error that SaveTemplate does not catch.
    if (!fs::is_regular_file(path, ec))
        throw ModelFormatError("Bad line \"Picture: " + ShortQuote(picture) + "\": no such picture file");
    if (PictureKindOfFile(path) == PictureKind::NotAPicture)
        throw ModelFormatError("Bad line \"Picture: " + ShortQuote(picture) + "\": " + kNotAPictureMessage);
    // A relative path is resolved against the working directory, so the design holds a full path.
    return fs::absolute(path, ec).string();
}

// Standard input up to the limit; nothing when there is more.
std::optional<std::string> ReadLimitedInput(std::size_t limit) {
    // Asks for one byte more than allowed, to tell a full input from an oversized one: with a
    // limit of 65536, reading 65536 bytes is accepted and reading 65537 is refused.
    std::string input(limit + 1, '\0');
    std::cin.read(input.data(), static_cast<std::streamsize>(input.size()));
    // A short input is normal here and puts the stream in a failed state, so the byte count
    // decides, and the unused zero bytes are cut off.
    input.resize(static_cast<std::size_t>(std::cin.gcount()));
    if (input.size() > limit)
        return std::nullopt;
    return input;
}

int SaveTemplate(const std::string& displayName, bool edit) {
    // Comes before standard input is read, so a bad name is reported without waiting for a model.
    switch (CheckDisplayName(displayName)) {
    case NameCheck::Empty:
        return UsageError(kEmptyNameMessage);
    case NameCheck::Invalid:
        return UsageError(kInvalidNameMessage);
    case NameCheck::Valid:
        break;
    }
    const std::optional<std::string> input = ReadLimitedInput(kMaxModelInput);
    if (!input)
        return UsageError("The model on standard input is larger than 64 KiB");
    CliApp app;
    AppContext& ctx = StartLikeTheTray(app);
    ParsedTemplateModel model;
    try {
        model = ParseTemplateModel(*input);
        // Needs the started context for the images folder, and throws the same ModelFormatError as
        // the parser, so both end as usage errors.
        model.Design.PicturePath = ResolvePicture(ctx, model.Picture);
    } catch (const ModelFormatError& error) {
        return UsageError(error.what());
    }
    if (edit) {
        const std::optional<LoadedTemplate> loaded = LoadByDisplayName(ctx, displayName);
        if (!loaded)
            return NoSuchTemplate(displayName);
        if (!loaded->ReadBack.Editable) {
            std::cerr << "The template \"" << displayName
                      << "\" was not made by the designer and cannot be edited\n";
            return kExitFailure;
        }
        // An edit keeps the template's existing file, so its kind cannot change: a model with
        // TextMode yes is refused for an HTML template.
        if (loaded->ReadBack.TextMode != model.Design.TextMode)
            return UsageError(std::string("Bad line \"TextMode: ") + (model.Design.TextMode ? "yes" : "no") +
                              "\": " + loaded->Entry.FileName + " is " +
                              (loaded->ReadBack.TextMode ? "a text" : "an HTML") + " template");
        model.Design.TemplatePath = loaded->Path;
    } else if (DisplayNameInUse(ctx, displayName)) {
        std::cerr << kNameExistsOnSaveMessage << '\n';
        return kExitFailure;
    }
    std::mt19937 random{std::random_device{}()};
    std::cout << WriteTemplate(ctx, model.Design, displayName, edit, random) << '\n';
    return kExitOk;
}

} // namespace

int RunTemplateCommand(const Args& args) {
    if (args.size() == 2 && args[0] == "show")
        return ShowTemplate(args[1]);
    // Three arguments get through only when the third is --edit, so the count alone can serve as
    // the edit flag.
    if (!args.empty() && args[0] == "save" && (args.size() == 2 || (args.size() == 3 && args[2] == "--edit")))
        return SaveTemplate(args[1], args.size() == 3);
    return UsageError(kTemplateUsage);
}

} // namespace nimbrel
