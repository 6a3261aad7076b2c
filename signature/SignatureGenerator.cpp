#include "signature/SignatureGenerator.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>

#include "core/AppFolders.h"
#include "core/Settings.h"
#include "platform/FolderListing.h"
#include "platform/TextFile.h"
#include "signature/HtmlEscape.h"
#include "signature/OrderedWorker.h"
#include "signature/RtfEncode.h"
#include "signature/TextReplace.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

std::string LowerExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return AsciiLowerCase(dot == std::string_view::npos ? std::string_view() : name.substr(dot));
}

bool IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Steps 1 to 4: the box for the first thing missing, or nothing.
const char* MissingTemplatesMessage(const fs::path& templates,
                                    const std::optional<std::vector<FolderEntry>>& listing) {
    if (listing && listing->empty())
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
// the same names by putting it directly before the file name. A folder typed
// without its trailing '/' still counts as that folder.
fs::path InSigFolder(const std::string& folder, std::string_view name) {
    return fs::path(folder + std::string(name));
}

// Replaces the signatures of the batch and records the outcome in listing order.
void CommitSignatures(FileReplacementBatch& batch, std::vector<fs::path>& targets, SignatureRun& run) {
    const std::vector<bool> written = batch.Commit();
    for (std::size_t i = 0; i < targets.size(); ++i)
        (written[i] ? run.Written : run.NotWritten).push_back(std::move(targets[i]));
    targets.clear();
}

constexpr std::string_view kTextTemplate = "nb_text.txt";

bool IsTextFileName(std::string_view name) {
    return LowerExtension(name).find(".txt") != std::string::npos;
}

SignatureKind KindOf(std::string_view name) {
    if (IsTextFileName(name))
        return SignatureKind::Text;
    if (IsHtmlFileName(name))
        return SignatureKind::Html;
    return LowerExtension(name) == ".rtf" ? SignatureKind::Rtf : SignatureKind::Other;
}

// The filled texts the default signatures are made from, kept as they were
// written in this run: an output left from an earlier run never serves.
struct DefaultSources {
    std::optional<std::string> Active;       // Sig_File's
    std::optional<std::string> TextTemplate; // nb_text.txt's
};

// What filling a template reads: set up before the pass, unchanged during it.
struct FillRules {
    const Options& options;
    std::array<PlaceholderList, 4> pairs; // by SignatureKind
};

// Everything one pass over the templates needs besides the settings.
struct FillPass {
    const AppContext& ctx;
    std::string folder; // SigFolder as a prefix of names
    FillRules rules;
    // Each signature goes to a temporary file at once; all of them replace
    // their targets after one flush of the disk at the end of the run.
    FileReplacementBatch batch;
    std::vector<fs::path> targets; // in the order added to the batch
    DefaultSources sources;
    std::vector<std::string> problems; // for the error report
};

void AddToBatch(FillPass& pass, fs::path target, const std::string& bytes) {
    pass.batch.Add(target, bytes);
    pass.targets.push_back(std::move(target));
}

// One template read and filled, or why it could not be read.
struct FilledTemplate {
    std::string Text;
    std::string Problem;
};

FilledTemplate FillTemplateFile(const FillRules& rules, const FolderReader& templates,
                                const std::string& name) {
    const SignatureKind kind = KindOf(name);
    // Plain-text readers pass a stray CR into the mail.
    const std::string_view lineEnd = kind == SignatureKind::Text ? "\n" : "\r\n";
    FilledTemplate filled;
    try {
        filled.Text = templates.ReadTextEndingLinesWith(name, lineEnd);
    } catch (const std::exception& error) {
        filled.Problem = std::string(error.what()) + " (skipped)";
        return filled;
    }
    if (filled.Text.empty())
        return filled;
    filled.Text = FillTemplateText(std::move(filled.Text), rules.pairs[static_cast<std::size_t>(kind)],
                                   rules.options.CreatedBy, lineEnd);
    if (kind == SignatureKind::Rtf)
        filled.Text = RtfEncodeNonAscii(filled.Text);
    return filled;
}

// A template that could not be read is skipped and named; the run goes on
// with the rest. An empty one makes no signature.
void AddFilled(FillPass& pass, const std::string& name, FilledTemplate filled, SignatureRun& run) {
    fs::path target = InSigFolder(pass.folder, std::string(kSignaturePrefix) + name);
    if (!filled.Problem.empty()) {
        pass.problems.push_back(std::move(filled.Problem));
        run.NotWritten.push_back(std::move(target));
        return;
    }
    if (filled.Text.empty())
        return;
    if (name == pass.ctx.AppSettings.Sig_File)
        pass.sources.Active = filled.Text;
    if (name == kTextTemplate)
        pass.sources.TextTemplate = filled.Text;
    AddToBatch(pass, std::move(target), filled.Text);
}

FillPass MakeFillPass(const AppContext& ctx, const SignatureValues& values) {
    return FillPass{ctx,
                    SigFolderPath(ctx.AppSettings.SigFolder),
                    {ctx.AppSettings,
                     {SignaturePlaceholders(values, SignatureKind::Text),
                      SignaturePlaceholders(values, SignatureKind::Html),
                      SignaturePlaceholders(values, SignatureKind::Rtf),
                      SignaturePlaceholders(values, SignatureKind::Other)}},
                    {},
                    {},
                    {},
                    {}};
}

// Fills every template into the pass's batch, which stays open for the
// defaults. The templates are read and filled on a second thread while this
// one writes those already filled.
void FillTemplates(FillPass& pass, const SignatureValues& values, const fs::path& templates,
                   const std::vector<std::string>& names, SignatureRun& run) {
    const Options& o = pass.ctx.AppSettings;
    if (!values.CookieError.empty())
        pass.problems.push_back(values.CookieError + " (no cookie this time)");
    std::error_code ec;
    if (o.SigFolder.empty() || !fs::is_directory(o.SigFolder, ec)) {
        for (const std::string& name : names)
            run.NotWritten.push_back(InSigFolder(pass.folder, std::string(kSignaturePrefix) + name));
        return;
    }
    const FillRules& rules = pass.rules;
    const FolderReader folder(templates);
    OrderedWorker<FilledTemplate> filler(names.size(), [&rules, &folder, &names](std::size_t i) {
        return FillTemplateFile(rules, folder, names[i]);
    });
    for (const std::string& name : names)
        AddFilled(pass, name, *filler.Next(), run);
}

// The HTML default made from a text signature: the text escaped, its lines
// kept, in a minimal UTF-8 document.
std::string HtmlFromText(std::string_view text) {
    std::string html = "<!DOCTYPE html>\r\n<html><head><meta charset=\"UTF-8\"></head><body>\r\n";
    for (const std::string& line : SplitLines(text))
        html.append(HtmlEscape(line)).append("<br>\r\n");
    return html.append("</body></html>\r\n");
}

void AddDefault(std::string_view name, std::optional<std::string> bytes, FillPass& pass, SignatureRun& run) {
    fs::path target = InSigFolder(pass.folder, name);
    if (bytes)
        AddToBatch(pass, std::move(target), *bytes);
    else
        run.NotWritten.push_back(std::move(target));
}

// The plain-text default always follows the weather: from the active
// template when it is a text one, else from the shipped text template. The
// HTML default comes from an active HTML template, or from an active text
// one as escaped HTML. A Sig_File that is not a plain name came from a
// damaged store and chooses nothing.
void AddDefaultSignatures(const Options& o, FillPass& pass, SignatureRun& run) {
    const bool plainName = IsPlainFileName(o.Sig_File);
    const bool activeIsText = plainName && IsTextFileName(o.Sig_File);
    const bool activeIsHtml = plainName && LowerExtension(o.Sig_File).find(".htm") != std::string::npos;
    DefaultSources& src = pass.sources;
    AddDefault(kDefaultTextSignature, activeIsText ? src.Active : src.TextTemplate, pass, run);
    if (activeIsText)
        AddDefault(kDefaultHtmlSignature,
                   src.Active ? std::optional(HtmlFromText(*src.Active)) : std::nullopt, pass, run);
    else if (activeIsHtml)
        AddDefault(kDefaultHtmlSignature, src.Active, pass, run);
}

void ReportProblems(const AppContext& ctx, const std::vector<std::string>& problems) {
    if (problems.empty())
        return;
    std::string text;
    for (const std::string& problem : problems)
        text.append(text.empty() ? "" : "\n").append(problem);
    ctx.Platform.UserInterface.ReportError(text);
}

// The window always shows the plain "Created by" form, also when the file
// holds the link. A run that could not replace the file leaves whatever is
// there, so it is read as any file of ours is: a FIFO, a device or a huge
// file is refused at once and named with the run's other problems.
void ShowTextSignature(AppContext& ctx, std::vector<std::string>& problems) {
    const fs::path file = InSigFolder(SigFolderPath(ctx.AppSettings.SigFolder), kTextSignature);
    std::error_code ec;
    if (!fs::exists(file, ec))
        return;
    std::vector<std::string> lines;
    try {
        lines = ReadRegularTextLines(file, kMaxProgramFileBytes);
    } catch (const std::exception& e) {
        problems.emplace_back(e.what());
        return;
    }
    const std::string& home = ctx.Service.HomePageAddress;
    ReplaceInLines(lines, CreatedByLinkLine(home), CreatedByLine(home));
    ctx.Platform.View.ShowSignatureText(lines);
}

} // namespace

bool FolderIsEmpty(const fs::path& folder) {
    const std::optional<std::vector<FolderEntry>> listing = ListFolder(folder);
    return listing && listing->empty();
}

std::vector<std::string> ListTemplateFiles(const fs::path& folder) {
    return VisibleRegularFiles(ListFolder(folder));
}

bool IsHtmlFileName(std::string_view name) {
    const std::string ext = LowerExtension(name);
    return ext == ".htm" || ext == ".html";
}

std::string FillTemplate(const std::vector<std::string>& lines, const PlaceholderList& pairs,
                         bool appendCreatedBy, std::string_view lineEnd) {
    std::string text;
    for (const std::string& line : lines)
        text.append(line).append(lineEnd);
    return FillTemplateText(std::move(text), pairs, appendCreatedBy, lineEnd);
}

std::string FillTemplateText(std::string text, const PlaceholderList& pairs, bool appendCreatedBy,
                             std::string_view lineEnd) {
    PlaceholderText filled(std::move(text));
    if (appendCreatedBy && !filled.Contains(kSignNimbrelTag))
        filled.Append(std::string(kSignNimbrelTag).append(lineEnd));
    std::vector<Replacement> replacements;
    replacements.reserve(pairs.size());
    for (const Placeholder& pair : pairs)
        replacements.push_back({pair.Find, pair.Value, pair.Sealed});
    return filled.ReplaceAllInTurn(replacements);
}

SignatureRun GenerateSignatures(AppContext& ctx) {
    SignatureRun run;
    const fs::path templates = TemplatesFolder(ctx);
    const std::optional<std::vector<FolderEntry>> listing = ListFolder(templates);
    if (const char* missing = MissingTemplatesMessage(templates, listing)) {
        ctx.Platform.UserInterface.ShowError(missing);
        return run;
    }
    const SignatureValues values = CollectSignatureValues(ctx);
    FillPass pass = MakeFillPass(ctx, values);
    // Links and special files are offered too: the reader refuses those it
    // must not read, and the refusal is reported like any unreadable template.
    FillTemplates(pass, values, templates, VisibleNonFolders(listing), run);
    AddDefaultSignatures(ctx.AppSettings, pass, run);
    CommitSignatures(pass.batch, pass.targets, run);
    if (ctx.RefreshSignatureCopies)
        for (std::string& problem : ctx.RefreshSignatureCopies(ctx.AppSettings))
            pass.problems.push_back(std::move(problem));
    ShowTextSignature(ctx, pass.problems);
    ReportProblems(ctx, pass.problems);
    run.Completed = true;
    return run;
}

bool MadeEverySignature(const SignatureRun& run) {
    return run.Completed && run.NotWritten.empty();
}

std::string NotWrittenText(const SignatureRun& run) {
    std::string text;
    for (const fs::path& path : run.NotWritten)
        text.append(text.empty() ? "" : "\n").append("Not written: ").append(path.string());
    return text;
}

// A run stopped by a missing template has said so through the Ui already.
bool GenerateSignaturesReporting(AppContext& ctx) {
    const SignatureRun run = GenerateSignatures(ctx);
    if (!run.NotWritten.empty())
        ctx.Platform.UserInterface.ReportError(NotWrittenText(run));
    return MadeEverySignature(run);
}

} // namespace nimbrel
