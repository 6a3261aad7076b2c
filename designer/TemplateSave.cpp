#include "designer/TemplateSave.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <stdio.h> // renameat2
#include <system_error>
#include <unistd.h>

#include "core/AppFolders.h"
#include "core/Data.h"
#include "core/TemplateCatalogue.h"
#include "designer/DesignerInput.h"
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

// Whether anything stands under the name, a dangling link too; throws when
// the folder cannot be searched, as a name must never be taken on a guess.
bool NameInUse(const fs::path& path, const std::string& folderWord) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (status.type() == fs::file_type::not_found)
        return false;
    if (ec)
        throw std::runtime_error("Cannot look into the " + folderWord + " " + path.parent_path().string() +
                                 ": " + ec.message());
    return true;
}

bool SameFileContent(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const auto sizeA = fs::file_size(a, ec);
    if (ec || sizeA != fs::file_size(b, ec) || ec)
        return false;
    FileHandle inA(std::fopen(a.c_str(), "rb")), inB(std::fopen(b.c_str(), "rb"));
    if (!inA || !inB)
        return false;
    std::array<char, 4096> blockA{}, blockB{};
    for (;;) {
        const std::size_t readA = std::fread(blockA.data(), 1, blockA.size(), inA.get());
        const std::size_t readB = std::fread(blockB.data(), 1, blockB.size(), inB.get());
        if (readA != readB ||
            !std::equal(blockA.begin(), blockA.begin() + static_cast<std::ptrdiff_t>(readA), blockB.begin()))
            return false;
        if (readA == 0)
            return true;
    }
}

// "name.png", "name-2.png", "name-3.png"...
std::string NumberedName(const std::string& plainName, int number) {
    if (number == 1)
        return plainName;
    const std::size_t dot = plainName.rfind('.');
    return plainName.substr(0, dot) + "-" + std::to_string(number) + plainName.substr(dot);
}

// Copies the picture beside its final name and moves it there only while
// no file has that name, so another picture is never replaced. False when
// the name was taken meanwhile.
bool PublishPictureCopy(AppContext& ctx, const fs::path& source, const fs::path& target) {
    // Hidden, and this process's own: two saves never write one copy.
    const fs::path temporary = target.parent_path() / ("." + target.filename().string() + "." +
                                                       std::to_string(::getpid()) + ".copy");
    const CopyResult copied = CopyPictureFile(source.string(), temporary.string());
    std::error_code ec;
    if (copied != CopyResult::Copied) {
        fs::remove(temporary, ec);
        ctx.Platform.UserInterface.ReportError("Cannot copy the picture " + source.string() + " to " +
                                               target.string());
        return true;
    }
    const bool published =
        ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
    const int error = errno;
    fs::remove(temporary, ec);
    if (!published && error != EEXIST)
        ctx.Platform.UserInterface.ReportError("Cannot copy the picture " + source.string() + " to " +
                                               target.string() + ": " +
                                               std::generic_category().message(error));
    return published || error != EEXIST;
}

// The picture's name in the images folder. A picture already there keeps
// its name; another is copied under a plain name of its own, numbered when
// a different picture has that name, and the same picture chosen again is
// found and reused. A copy that fails is reported, and the template names
// the picture all the same.
std::string StorePicture(AppContext& ctx, const std::string& picturePath) {
    const fs::path source(picturePath);
    if (source.filename().empty())
        return {};
    const fs::path images = ImagesFolder(ctx);
    std::error_code ec;
    const std::string ownName = source.filename().string();
    if (ownName.find_first_of("\"<>&%") == std::string::npos &&
        fs::equivalent(source.parent_path(), images, ec))
        return ownName;
    const PictureKind kind = PictureKindOfFile(source);
    if (kind == PictureKind::NotAPicture)
        throw std::runtime_error(std::string(kNotAPictureMessage) + "\n" + picturePath);
    fs::create_directories(images, ec);
    const std::string plain = PlainPictureName(source.filename().string(), kind);
    constexpr int kMaxNumber = 1000;
    for (int number = 1; number <= kMaxNumber; ++number) {
        const std::string name = NumberedName(plain, number);
        const fs::path target = images / name;
        if (NameInUse(target, "folder")) {
            if (SameFileContent(source, target))
                return name;
            continue;
        }
        if (PublishPictureCopy(ctx, source, target))
            return name;
    }
    throw std::runtime_error("No free name for the picture " + picturePath + " in " + images.string());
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
    // Thousands of draws find a free name unless the folder is nearly full.
    constexpr int kMaxDraws = 10000;
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        std::string name = RandomTemplateName(clock.Now(), random) + std::string(extension);
        if (!NameInUse(folder / name, "templates folder"))
            return name;
    }
    throw std::runtime_error("No free name for a new template in " + folder.string());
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

namespace {

struct NameTaken {};

// The entry is recorded first and the file, complete on the disk, appears
// under its name last: a save cut short leaves no template without its
// display name. A name whose entry or file appears meanwhile is drawn again.
std::string WriteNewTemplate(AppContext& ctx, const std::string& bytes, const std::string& displayName,
                             std::string_view extension, std::mt19937& random) {
    constexpr int kMaxAttempts = 100;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const std::string name =
            NewTemplateFileName(TemplatesFolder(ctx), extension, ctx.Platform.WallClock, random);
        bool recorded = false;
        try {
            const bool created = CreateFileAtomic(TemplatesFolder(ctx) / name, bytes, [&] {
                if (!AddTemplateEntry(ctx, displayName, name))
                    throw NameTaken{};
                recorded = true;
            });
            if (created)
                return name;
        } catch (const NameTaken&) {
            continue;
        } catch (...) {
            if (recorded)
                ctx.Platform.SettingsStore.DeleteValue(kCatalogueKey, name);
            throw;
        }
        if (recorded)
            ctx.Platform.SettingsStore.DeleteValue(kCatalogueKey, name);
    }
    throw std::runtime_error("No free name for a new template in " + TemplatesFolder(ctx).string());
}

} // namespace

std::string WriteTemplate(AppContext& ctx, const SigDesign& design, const std::string& displayName,
                          bool editing, std::mt19937& random) {
    std::vector<std::string> lines;
    if (design.TextMode) {
        lines = TextTemplateLines(design);
    } else {
        SigDesign written = design;
        written.PicturePath = StorePicture(ctx, design.PicturePath);
        lines = HtmlTemplateLines(
            written, {displayName, ctx.Service.HomePageAddress, CreatedAtText(ctx.Platform.WallClock)});
    }
    const std::string bytes = JoinLinesCrLf(lines);
    std::string fileName;
    if (editing) {
        WriteFileAtomic(design.TemplatePath, bytes);
        fileName = fs::path(design.TemplatePath).filename().string();
        RegisterTemplate(ctx, displayName, fileName);
    } else {
        fileName = WriteNewTemplate(ctx, bytes, displayName, design.TextMode ? ".txt" : ".htm", random);
    }
    ctx.Platform.UserInterface.MessageBox("Information",
                                          editing ? kChangesSavedMessage : kNewTemplateSavedMessage,
                                          MsgIcon::Information, MsgButtons::Ok);
    return fileName;
}

} // namespace nimbrel
