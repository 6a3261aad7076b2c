#include "signature/SignatureGenerator.h"

#include <algorithm>
#include <exception>

#include "core/Settings.h"
#include "platform/TextFile.h"
#include "signature/RtfEncode.h"
#include "signature/TextReplace.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

std::string LowerExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    std::string ext(dot == std::string_view::npos ? std::string_view() : name.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return ext;
}

bool IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Steps 1 to 4: the box for the first thing missing, or nothing.
const char* MissingTemplatesMessage(const fs::path& templates) {
    if (FolderIsEmpty(templates))
        return kTemplatesMissingMessage;
    if (!IsFile(templates / "nb_text.txt"))
        return kTextTemplateMissingMessage;
    if (!IsFile(templates / "nb_html.htm"))
        return kHtmlTemplateMissingMessage;
    if (!IsFile(templates / "nb_rtf.rtf"))
        return kRtfTemplateMissingMessage;
    return nullptr;
}

// SigFolder is a prefix rather than a folder: the mail-client imports form
// the same names by putting it directly before the file name.
fs::path InSigFolder(const TOptions& o, std::string_view name) {
    return fs::path(o.SigFolder + std::string(name));
}

// Replaces the signatures of the batch and records the outcome in listing order.
void CommitSignatures(FileReplacementBatch& batch, std::vector<fs::path>& targets, SignatureRun& run) {
    const std::vector<bool> written = batch.Commit();
    for (std::size_t i = 0; i < targets.size(); ++i)
        (written[i] ? run.Written : run.NotWritten).push_back(std::move(targets[i]));
    targets.clear();
}

void CopySignature(const fs::path& from, const fs::path& to, SignatureRun& run) {
    try {
        CopyFileAtomic(from, to);
        run.Written.push_back(to);
    } catch (const std::exception&) {
        run.NotWritten.push_back(to);
    }
}

// Templates are read and filled in listing order; each signature goes to a
// temporary file at once, and all of them replace their targets after one
// flush of the disk at the end of the run.
void FillTemplates(const AppContext& ctx, const fs::path& templates, SignatureRun& run) {
    const TOptions& o = ctx.AppSettings;
    const SignatureValues values = CollectSignatureValues(ctx);
    const PlaceholderList plainPairs = SignaturePlaceholders(values, false);
    const PlaceholderList htmlPairs = SignaturePlaceholders(values, true);
    std::error_code ec;
    const bool haveSigFolder = !o.SigFolder.empty() && fs::is_directory(o.SigFolder, ec);
    FileReplacementBatch batch;
    std::vector<fs::path> pending;
    try {
        for (const std::string& name : ListTemplateFiles(templates)) {
            std::string text = ReadTextCrLf(templates / name);
            fs::path target = InSigFolder(o, std::string(kSignaturePrefix) + name);
            if (text.empty())
                continue;
            if (!haveSigFolder) {
                run.NotWritten.push_back(std::move(target));
                continue;
            }
            const PlaceholderList& pairs = IsHtmlFileName(name) ? htmlPairs : plainPairs;
            text = FillTemplateText(std::move(text), pairs, o.CreatedBy);
            if (LowerExtension(name) == ".rtf")
                text = RtfEncodeNonAscii(text);
            batch.Add(target, text);
            pending.push_back(std::move(target));
        }
    } catch (...) {
        // The run stops at the unreadable template; the ones before it are written.
        CommitSignatures(batch, pending, run);
        throw;
    }
    CommitSignatures(batch, pending, run);
}

// A Sig_File that is not a plain name came from a damaged store: ignored, so
// it can never copy a file from elsewhere.
void CopyDefaultSignatures(const TOptions& o, SignatureRun& run) {
    if (!IsPlainFileName(o.Sig_File))
        return;
    const std::string ext = LowerExtension(o.Sig_File);
    const fs::path source = InSigFolder(o, std::string(kSignaturePrefix) + o.Sig_File);
    if (ext.find(".txt") != std::string::npos) {
        CopySignature(source, InSigFolder(o, kDefaultTextSignature), run);
        CopySignature(source, InSigFolder(o, kDefaultHtmlSignature), run);
    } else if (ext.find(".htm") != std::string::npos) {
        CopySignature(source, InSigFolder(o, kDefaultHtmlSignature), run);
    }
}

// The window always shows the plain "Created by" form, also when the file
// holds the link.
void ShowTextSignature(AppContext& ctx) {
    const fs::path file = InSigFolder(ctx.AppSettings, kTextSignature);
    if (!IsFile(file))
        return;
    std::vector<std::string> lines = ReadTextLines(file);
    const std::string& home = ctx.Service.HomePageAddress;
    ReplaceInLines(lines, CreatedByLinkLine(home), CreatedByLine(home));
    ctx.ports.view.ShowSignatureText(lines);
}

} // namespace

bool FolderIsEmpty(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    return !ec && it == fs::directory_iterator();
}

std::vector<std::string> ListTemplateFiles(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code kindError;
        if (!name.starts_with('.') && it->is_regular_file(kindError))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool IsHtmlFileName(std::string_view name) {
    const std::string ext = LowerExtension(name);
    return ext == ".htm" || ext == ".html";
}

std::string FillTemplate(const std::vector<std::string>& lines, const PlaceholderList& pairs,
                         bool appendCreatedBy) {
    return FillTemplateText(JoinLinesCrLf(lines), pairs, appendCreatedBy);
}

std::string FillTemplateText(std::string text, const PlaceholderList& pairs, bool appendCreatedBy) {
    if (appendCreatedBy && text.find(kSignNimbrelTag) == std::string::npos)
        text.append(kSignNimbrelTag).append("\r\n");
    std::vector<Replacement> replacements;
    replacements.reserve(pairs.size());
    for (const Placeholder& pair : pairs)
        replacements.push_back({pair.Find, pair.Value});
    return ReplaceAllInTurnIgnoreCase(text, replacements);
}

SignatureRun GenerateSignatures(AppContext& ctx) {
    SignatureRun run;
    const fs::path templates = fs::path(ctx.AppDir) / "templates";
    if (const char* missing = MissingTemplatesMessage(templates)) {
        ctx.ports.ui.ShowError(missing);
        return run;
    }
    FillTemplates(ctx, templates, run);
    CopyDefaultSignatures(ctx.AppSettings, run);
    ShowTextSignature(ctx);
    run.Completed = true;
    return run;
}

} // namespace nimbrel
