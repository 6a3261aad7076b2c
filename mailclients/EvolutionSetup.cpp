#include "mailclients/EvolutionSetup.h"

#include <algorithm>
#include <memory>

#include "mailclients/ConfigFormat.h"
#include "mailclients/ConfigLines.h"
#include "mailclients/EvolutionRegistry.h"
#include "platform/ChildProcess.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

struct Identity {
    fs::path File; // sources/UID.source, as Evolution names a source's key file
    std::string Data;
};

// The [Mail Identity] group alone decides; neither the file name nor the display name counts.
bool IsIdentityData(std::string_view data) {
    return ConfigLines(data).FindSection("Mail Identity").has_value();
}

// The folder's .source files: Evolution keeps one source in each.
std::vector<fs::path> SourceFiles(const fs::path& sources) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(sources, ec))
        if (entry.path().extension() == ".source" && !entry.is_directory(ec))
            files.push_back(entry.path());
    return files;
}

std::vector<Identity> IdentitiesOnDisk(const fs::path& sources) {
    std::vector<Identity> found;
    for (const fs::path& file : SourceFiles(sources)) {
        // A source that cannot be read stops the set-up with its name:
        // it may be the identity Evolution uses.
        std::string data = ReadClientFile(file);
        if (IsIdentityData(data))
            found.push_back({file, std::move(data)});
    }
    return found;
}

// A UID that names one file in the sources folder.
bool IsPlainUid(std::string_view uid) {
    // The UID becomes a file name below sources, so a slash could lead to another folder, and
    // "../x" already fails at its leading dot. The cast keeps UTF-8 bytes from 0x80 up from
    // comparing as negative, and so as control characters, where char is signed.
    return !uid.empty() && uid.front() != '.' && uid.find('/') == std::string_view::npos &&
           std::none_of(uid.begin(), uid.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Builds the path a source's key file has on disk, so both lists look alike and the steps after
// this need not know where an identity came from.
std::vector<Identity> IdentitiesInRegistry(const EvolutionRegistry& registry, const fs::path& sources) {
    std::vector<Identity> found;
    for (RegistrySource& s : registry.Sources())
        if (IsPlainUid(s.Uid) && IsIdentityData(s.Data))
            found.push_back({sources / (s.Uid + ".source"), std::move(s.Data)});
    return found;
}

// The sources folder's key files as the running registry keeps them: each
// change goes through the registry, which writes the file itself.
class RegistryKeeper : public FileKeeper {
  public:
    RegistryKeeper(EvolutionRegistry registry, fs::path sources)
        : m_registry(std::move(registry)), m_sources(std::move(sources)) {}

    // The parent is compared as written, without resolving links, so the journal's paths must be
    // built from the same folder as m_sources. The signature link fails this test, as it lies in
    // the signatures folder beside it.
    bool Keeps(const fs::path& file) const override {
        return file.parent_path() == m_sources && file.extension() == ".source" &&
               IsPlainUid(file.stem().string());
    }
    // No value means that the registry lists no source with this UID.
    std::optional<std::string> Read(const fs::path& file) const override {
        const auto source = m_registry.Find(file.stem().string());
        return source ? std::optional<std::string>(source->Data) : std::nullopt;
    }
    // Find decides between changing a source and creating it. The answer is the text the registry
    // holds afterwards, which may differ from `bytes`; hence the second Find. If the source is
    // gone by then, `bytes` stands in.
    std::string Write(const fs::path& file, std::string_view bytes) override {
        const std::string uid = file.stem().string();
        if (const auto source = m_registry.Find(uid)) {
            m_registry.Write(*source, bytes);
            const auto written = m_registry.Find(uid);
            return written ? written->Data : std::string(bytes);
        }
        return m_registry.Create(uid, bytes).Data;
    }
    // A source that is already gone needs no removal and is no error.
    void Remove(const fs::path& file) override {
        if (const auto source = m_registry.Find(file.stem().string()))
            m_registry.Remove(*source);
    }

    // The reference points into the keeper and is valid only while the keeper lives.
    const EvolutionRegistry& Registry() const { return m_registry; }

  private:
    EvolutionRegistry m_registry;
    fs::path m_sources;
};

// The registry keeps the sources in memory and writes them back: a registry
// that runs where the session bus does not reach it cannot be bypassed.
std::unique_ptr<RegistryKeeper> KeeperOrNone(const fs::path& sources, const SystemState& system) {
    if (auto registry = EvolutionRegistry::OnSessionBus())
        return std::make_unique<RegistryKeeper>(std::move(*registry), sources);
    if (system.UserProcessRunning({"evolution-source-registry"}))
        throw ClientRunningError("evolution-source-registry runs outside the session bus");
    return nullptr;
}

// GSettings' default-mail-identity, which Evolution and its data server
// read; no value where it is unset or cannot be read.
std::optional<std::string> DefaultIdentityUid() {
    ChildOutput out;
    // Failing to run gsettings counts as having no default, and the first identity by UID is taken
    // instead.
    try {
        out = RunChild({"gsettings", "get", "org.gnome.Evolution.DefaultSources", "default-mail-identity"});
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const std::string_view text = Trimmed(std::string_view(out.Out).substr(0, out.Out.find('\n')));
    // The value is expected in single quotes, so fewer than three characters means there is
    // nothing between them.
    if (out.ExitCode != 0 || text.size() < 3 || text.front() != '\'' || text.back() != '\'')
        return std::nullopt;
    std::string uid;
    // Walks between the quotes and drops the backslash of an escape: 'a\\b' gives a\b. The bound i
    // + 2 keeps a backslash just before the closing quote from skipping onto that quote.
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '\\' && i + 2 < text.size())
            ++i;
        uid += text[i];
    }
    return uid;
}

// The default identity first, the others by UID.
void PutDefaultFirst(std::vector<Identity>& identities) {
    // Sorting makes the fallback the same on each run, whatever order the folder or the registry
    // listed the identities in.
    std::sort(identities.begin(), identities.end(),
              [](const Identity& a, const Identity& b) { return a.File < b.File; });
    const auto uid = DefaultIdentityUid();
    const auto chosen = std::find_if(identities.begin(), identities.end(),
                                     [&](const Identity& i) { return uid && i.File.stem() == *uid; });
    // Moves the chosen identity to the front and keeps the order of the rest: A B C with C chosen
    // becomes C A B. An unset UID, or one that matches no identity, leaves the sorted order.
    if (chosen != identities.end())
        std::rotate(identities.begin(), chosen, chosen + 1);
}

fs::path SourcesFolder() {
    return ConfigHome() / "evolution" / "sources";
}

std::string Apply(SetupJournal& journal, const fs::path& sources, const SignatureTarget& target, bool all,
                  const SystemState& system) {
    const std::unique_ptr<RegistryKeeper> keeper = KeeperOrNone(sources, system);
    auto identities = keeper ? IdentitiesInRegistry(keeper->Registry(), sources) : IdentitiesOnDisk(sources);
    if (identities.empty())
        throw NoAccountError(sources.string() + " holds no mail identity");
    PutDefaultFirst(identities);
    const fs::path signatures = sources.parent_path() / "signatures";
    journal.ReplaceFile(sources / (std::string(kEvolutionSignatureUid) + ".source"),
                        EvolutionSignatureSource(target.Html), keeper.get());
    journal.MakeLink(signatures / kEvolutionSignatureUid, target.DefaultFile);
    const std::size_t count = all ? identities.size() : 1;
    for (std::size_t i = 0; i < count; ++i)
        journal.ReplaceFile(identities[i].File,
                            SetEvolutionIdentitySignature(identities[i].Data, kEvolutionSignatureUid),
                            keeper.get(), &IniFormat());
    return std::string(all ? "every identity" : "the identity " + identities.front().File.stem().string()) +
           " signs with \"Nimbrel weather\", which reads " + target.DefaultFile +
           (keeper ? " (through Evolution's source registry)" : "");
}

std::vector<std::string> Undo(SetupJournal& journal, const SystemState& system) {
    const std::unique_ptr<RegistryKeeper> keeper = KeeperOrNone(SourcesFolder(), system);
    return journal.Undo(keeper.get());
}

// GNOME's own data server writes sources (system-proxy.source) for every
// user of the desktop: only a mail identity shows that Evolution was set up.
bool NamesIdentity(const fs::path& sources) {
    for (const fs::path& file : SourceFiles(sources)) {
        try {
            if (IsIdentityData(ReadClientFile(file)))
                return true;
        } catch (const std::exception&) {
            // Unreadable: it shows nothing; the set-up names it.
        }
    }
    return false;
}

} // namespace

// `html` changes only the MimeType, which has to match the file behind the link; Apply takes both
// from the same target.
std::string EvolutionSignatureSource(bool html) {
    return std::string(
               "[Data Source]\nDisplayName=Nimbrel weather\nEnabled=true\nParent=\n\n[Mail Signature]\n"
               "MimeType=") +
           (html ? "text/html" : "text/plain") + "\n";
}

// Sets one key and returns the whole text. Apply passes only data that IsIdentityData accepted, so
// the exception concerns other callers.
std::string SetEvolutionIdentitySignature(std::string_view source, std::string_view uid) {
    ConfigLines lines(source);
    const auto identity = lines.FindSection("Mail Identity");
    if (!identity)
        throw NoAccountError("the source holds no [Mail Identity] group");
    lines.Set(*identity, "SignatureUid", "=", uid);
    return lines.Text();
}

MailClientKind EvolutionClient() {
    MailClientKind kind;
    kind.Candidates = [] { return std::vector<fs::path>{SourcesFolder()}; };
    kind.Apply = Apply;
    kind.Undo = Undo;
    kind.NamesAccount = NamesIdentity;
    kind.RunningHint = "Evolution's data services stop with: evolution --force-shutdown";
    return kind;
}

} // namespace nimbrel
