#include "designer/TemplateSave.h"

#include <array>
#include <cstdio>
#include <memory>
#include <system_error>

#include "core/TemplateCatalogue.h"
#include "designer/TemplateFormat.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

std::string TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

std::string CreatedAtText(const Clock& clock) {
    const LocalDateTime now = clock.Now();
    return clock.ShortDate(now) + " " + clock.LongTime(now);
}

// Copies the picture into the images folder unless a file of its name is
// already there (even another picture: the template names only the file).
void StorePicture(const AppContext& ctx, const std::string& picturePath) {
    const std::string name = fs::path(picturePath).filename().string();
    if (name.empty())
        return;
    const fs::path target = ImagesFolder(ctx) / name;
    std::error_code ec;
    if (fs::exists(target, ec))
        return;
    fs::create_directories(ImagesFolder(ctx), ec);
    if (CopyPictureFile(picturePath, target.string()) != CopyResult::Copied)
        ctx.Platform.UserInterface.ReportError("Cannot copy the picture " + picturePath + " to " + target.string());
}

} // namespace

std::string RandomTemplateName(const LocalDateTime& now, std::mt19937& random) {
    std::uniform_int_distribution<int> letter(0, 25);
    std::uniform_int_distribution<int> number(0, 99);
    std::string name;
    name += static_cast<char>('a' + letter(random));
    name += static_cast<char>('a' + letter(random));
    name += std::to_string(now.minute) + std::to_string(now.second) + std::to_string(number(random));
    return name;
}

std::string NewTemplateFileName(const fs::path& folder, std::string_view extension, const Clock& clock,
                                std::mt19937& random) {
    for (;;) {
        std::string name = RandomTemplateName(clock.Now(), random) + std::string(extension);
        std::error_code ec;
        if (!fs::exists(folder / name, ec) && !ec)
            return name;
    }
}

CopyResult CopyPictureFile(std::string_view source, std::string_view destination) {
    const std::string from = TrimBlanks(source);
    const std::string to = TrimBlanks(destination);
    if (from == to)
        return CopyResult::SamePath;
    FileHandle in(std::fopen(from.c_str(), "rb"));
    if (!in)
        return CopyResult::SourceUnreadable;
    FileHandle out(std::fopen(to.c_str(), "wb"));
    if (!out)
        return CopyResult::DestinationUnwritable;
    std::array<char, 2048> block{};
    for (;;) {
        const std::size_t read = std::fread(block.data(), 1, block.size(), in.get());
        if (read == 0)
            break;
        if (std::fwrite(block.data(), 1, read, out.get()) < read)
            return CopyResult::ShortWrite;
    }
    return std::fclose(out.release()) == 0 ? CopyResult::Copied : CopyResult::ShortWrite;
}

fs::path TemplatesFolder(const AppContext& ctx) {
    return fs::path(ctx.AppDir) / "templates";
}
fs::path ImagesFolder(const AppContext& ctx) {
    return TemplatesFolder(ctx) / "images";
}

std::string WriteTemplate(AppContext& ctx, const SigDesign& design, const std::string& displayName,
                          bool editing, std::mt19937& random) {
    std::vector<std::string> lines;
    if (design.TextMode) {
        lines = TextTemplateLines(design);
    } else {
        StorePicture(ctx, design.PicturePath);
        lines = HtmlTemplateLines(design,
                                  {displayName, ctx.Service.HomePageAddress, CreatedAtText(ctx.Platform.WallClock)});
    }
    const fs::path target =
        editing ? fs::path(design.TemplatePath)
                : TemplatesFolder(ctx) / NewTemplateFileName(TemplatesFolder(ctx),
                                                             design.TextMode ? ".txt" : ".htm",
                                                             ctx.Platform.WallClock, random);
    WriteFileAtomic(target, JoinLinesCrLf(lines));
    const std::string fileName = target.filename().string();
    RegisterTemplate(ctx, displayName, fileName);
    ctx.Platform.UserInterface.MessageBox("Information", editing ? kChangesSavedMessage : kNewTemplateSavedMessage,
                            MsgIcon::Information, MsgButtons::Ok);
    return fileName;
}

} // namespace nimbrel
