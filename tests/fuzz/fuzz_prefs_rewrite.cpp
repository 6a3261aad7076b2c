// A prefs.js and a signature folder (the input's first line) through the
// Thunderbird import's rewrite.
#include <algorithm>

#include "mailclients/ThunderbirdImport.h"
#include "platform/TextFile.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace nimbrel;
using fuzz::Check;

namespace {

constexpr std::string_view kIdentity1 = "mail.identity.id1.";
constexpr std::string_view kSigFile = R"(user_pref("mail.identity.id1.sig_file",)";
constexpr std::string_view kSigFileRel = R"(user_pref("mail.identity.id1.sig_file-rel",)";
constexpr std::string_view kAttachFalse = R"(user_pref("mail.identity.id1.attach_signature", false);)";

// Lines of identity 1 the rewrite may change; every other line must pass
// through with its text and order.
std::vector<std::string> UntouchedLines(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (!Contains(line, kIdentity1))
            kept.push_back(line);
    return kept;
}

void CheckRewrite(const std::vector<std::string>& in, const std::vector<std::string>& out,
                  const MailImportForm& form) {
    const std::string sigFileLine = SigFileLine(form, "id1");
    Check(UntouchedLines(in) == UntouchedLines(out), "other-lines-kept");
    Check(std::none_of(out.begin(), out.end(), [](const std::string& l) { return Contains(l, kSigFileRel); }),
          "sig-file-rel-removed");
    Check(
        std::none_of(out.begin(), out.end(), [](const std::string& l) { return Contains(l, kAttachFalse); }),
        "attach-signature-set");
    const bool namesSignature =
        std::any_of(out.begin(), out.end(), [&](const std::string& l) { return l == sigFileLine; });
    Check(namesSignature, "sig-file-names-signature");
    for (const std::string& line : out)
        if (Contains(line, kSigFile) && line != sigFileLine)
            Check(false, "one-sig-file-value", line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [folder, prefs] = fuzz::FirstLineAndRest(fuzz::AsText(data, size));
    const MailImportForm form{std::string(folder), (size % 2) == 0};
    const std::vector<std::string> lines = SplitLines(prefs);
    const std::vector<std::string> rewritten = RewritePrefsLines(lines, form, {"id1"});
    CheckRewrite(lines, rewritten, form);
    // The file as written reads back to the same lines: no folder text can
    // start a preference line of its own.
    Check(SplitLines(JoinLinesCrLf(rewritten)) == rewritten, "written-file-reads-back");
    Check(RewritePrefsLines(rewritten, form, {"id1"}) == rewritten, "rewrite-idempotent");
    return 0;
}
