/*
 * Reads and changes Evolution's account sources through its registry service on the session bus.
 * OnSessionBus finds the running service and gives the object the other methods need. Sources
 * lists what the registry exports, and Find and Create build on that list; Write and Remove take a
 * source from it, because they address the object by its path.
 */
#include "mailclients/EvolutionRegistry.h"

#include <chrono>
#include <thread>

namespace nimbrel {

namespace {

// The interface version in the name changes with evolution-data-server.
constexpr std::string_view kBusNamePrefix = "org.gnome.evolution.dataserver.Sources";
constexpr const char* kManagerPath = "/org/gnome/evolution/dataserver/SourceManager";
constexpr const char* kSourceInterface = "org.gnome.evolution.dataserver.Source";

// The index is checked first, so callers may look ahead past the last token; IsPunct does the
// same.
bool IsString(const std::vector<GVariantToken>& t, std::size_t i) {
    return i < t.size() && t[i].Type == GVariantToken::Kind::String;
}

bool IsPunct(const std::vector<GVariantToken>& t, std::size_t i, const char* text) {
    return i < t.size() && t[i].Type == GVariantToken::Kind::Punct && t[i].Text == text;
}

// A property of the source interface: 'NAME': <'VALUE'>.
bool IsProperty(const std::vector<GVariantToken>& t, std::size_t i, const char* name) {
    return IsString(t, i) && t[i].Text == name && IsPunct(t, i + 1, ":") && IsPunct(t, i + 2, "<") &&
           IsString(t, i + 3);
}

} // namespace

// Walks the tokens in one pass without tracking nesting: an object path opens a new source, and a
// UID or Data property belongs to the source opened last.
std::vector<RegistrySource> ParseManagedSources(std::string_view reply) {
    const std::vector<GVariantToken> t = TokenizeGVariant(reply);
    std::vector<RegistrySource> sources;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Each object is a key '/PATH': {...}; gdbus names the type of the first only.
        if (IsString(t, i) && t[i].Text.starts_with('/') && IsPunct(t, i + 1, ":") &&
            IsPunct(t, i + 2, "{")) {
            sources.push_back({t[i].Text, {}, {}});
            i += 2;
        } else if (!sources.empty() && IsProperty(t, i, "UID")) {
            sources.back().Uid = t[i + 3].Text;
            // Together with the loop's own step this passes over the value, so its text is not
            // tested as a path or property name.
            i += 3;
        } else if (!sources.empty() && IsProperty(t, i, "Data")) {
            sources.back().Data = t[i + 3].Text;
            i += 3;
        }
    }
    // Objects without a UID are no sources that Find could match, so they are dropped.
    std::erase_if(sources, [](const RegistrySource& s) { return s.Uid.empty(); });
    return sources;
}

// No value means that no such service is on the bus now; with several, the first name listed is
// used.
std::optional<EvolutionRegistry> EvolutionRegistry::OnSessionBus() {
    for (const std::string& name : SessionBus().Names())
        if (name.starts_with(kBusNamePrefix))
            return EvolutionRegistry(name);
    return std::nullopt;
}

std::vector<RegistrySource> EvolutionRegistry::Sources() const {
    return ParseManagedSources(
        m_bus.Call(m_busName, kManagerPath, "org.freedesktop.DBus.ObjectManager.GetManagedObjects"));
}

// Asks the registry again at each call, so the result shows its present state.
std::optional<RegistrySource> EvolutionRegistry::Find(std::string_view uid) const {
    for (RegistrySource& s : Sources())
        if (s.Uid == uid)
            return std::move(s);
    return std::nullopt;
}

// The new source is sent as a dictionary with one entry, uid to data. What is returned is the
// source as the registry lists it, with the object path that Write and Remove need.
RegistrySource EvolutionRegistry::Create(std::string_view uid, std::string_view data) const {
    m_bus.Call(m_busName, kManagerPath, "org.gnome.evolution.dataserver.SourceManager.CreateSources",
               {"{" + GVariantString(uid) + ": " + GVariantString(data) + "}"});
    // The new object may be exported only after the call has returned.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (auto created = Find(uid))
            return *created;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    throw BusError("Evolution's source registry did not list the new source " + std::string(uid));
}

// `data` is sent as the source's text; source.Data keeps the old text, so call Find again to see
// the result.
void EvolutionRegistry::Write(const RegistrySource& source, std::string_view data) const {
    m_bus.Call(m_busName, source.ObjectPath, std::string(kSourceInterface) + ".Writable.Write",
               {GVariantString(data)});
}

void EvolutionRegistry::Remove(const RegistrySource& source) const {
    m_bus.Call(m_busName, source.ObjectPath, std::string(kSourceInterface) + ".Removable.Remove");
}

} // namespace nimbrel
