#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SessionBus.h"

namespace nimbrel {

// One source as Evolution's source registry holds it: its key-file text.
struct RegistrySource {
    std::string ObjectPath;
    std::string Uid;
    std::string Data;
};

// Evolution's source registry (evolution-source-registry) on the session bus.
class EvolutionRegistry {
  public:
    // The registry when it runs on the session bus; the bus does not start it.
    static std::optional<EvolutionRegistry> OnSessionBus();

    std::vector<RegistrySource> Sources() const;
    std::optional<RegistrySource> Find(std::string_view uid) const;
    // Creates the source `uid` from its key-file text and waits until the
    // registry lists it. Throws BusError.
    RegistrySource Create(std::string_view uid, std::string_view data) const;
    void Write(const RegistrySource& source, std::string_view data) const;
    void Remove(const RegistrySource& source) const;

  private:
    explicit EvolutionRegistry(std::string busName) : m_busName(std::move(busName)) {}
    std::string m_busName;
    SessionBus m_bus;
};

// The sources in gdbus's print of the source manager's GetManagedObjects.
std::vector<RegistrySource> ParseManagedSources(std::string_view reply);

} // namespace nimbrel
