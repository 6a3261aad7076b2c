// gdbus's printed replies (Evolution's source registry) through the GVariant
// text reader and the source list built on it.
#include "mailclients/EvolutionRegistry.h"
#include "platform/SessionBus.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace nimbrel;
using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    std::vector<GVariantToken> tokens;
    try {
        tokens = TokenizeGVariant(text);
    } catch (const BusError&) {
        return 0; // refused as damaged: the only failure allowed
    }
    for (const GVariantToken& t : tokens) {
        Check(!t.Text.empty() || t.Type == GVariantToken::Kind::String, "only strings may be empty");
        if (t.Type != GVariantToken::Kind::String)
            continue;
        // What we write as an argument reads back as the same string.
        const auto again = TokenizeGVariant(GVariantString(t.Text));
        Check(again.size() == 1 && again.front().Text == t.Text, "string-literal-round-trip", t.Text);
    }
    for (const RegistrySource& s : ParseManagedSources(text))
        Check(!s.Uid.empty() && s.ObjectPath.starts_with('/'), "source-has-uid-and-path", s.Uid);
    return 0;
}
