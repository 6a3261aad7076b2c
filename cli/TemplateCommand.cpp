#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>

#include "cli/CliApp.h"
#include "cli/Commands.h"
#include "core/Settings.h"
#include "core/TemplateCatalogue.h"
#include "designer/TemplateDesigner.h"
#include "designer/TemplateLoad.h"
#include "designer/TemplateModelText.h"
#include "designer/TemplateSave.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTemplateUsage = "usage: nimbrel-cli template show DISPLAY-NAME\n"
                                       "       nimbrel-cli template save DISPLAY-NAME [--edit] < MODEL";

int NoSuchTemplate(const std::string& displayName) {
    std::cerr << "No template is named \"" << displayName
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
    if (!fs::is_regular_file(path, ec))
        throw ModelFormatError("Bad line \"Picture: " + picture + "\": no such picture file");
    return fs::absolute(path, ec).string();
}

int SaveTemplate(const std::string& displayName, bool edit) {
    if (displayName.find_first_of("\r\n") != std::string::npos)
        return UsageError("A display name is one line");
    const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    CliApp app;
    AppContext& ctx = StartLikeTheTray(app);
    ParsedTemplateModel model;
    try {
        model = ParseTemplateModel(input);
        model.Design.PicturePath = ResolvePicture(ctx, model.Picture);
    } catch (const ModelFormatError& error) {
        return UsageError(error.what());
    }
    if (displayName.empty()) {
        std::cerr << kEmptyNameMessage << '\n';
        return kExitFailure;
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
    if (!args.empty() && args[0] == "save" && (args.size() == 2 || (args.size() == 3 && args[2] == "--edit")))
        return SaveTemplate(args[1], args.size() == 3);
    return UsageError(kTemplateUsage);
}

} // namespace nimbrel
