#include "tests/fuzz/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>
#include <set>

namespace nimbrel::fuzz {

namespace {

std::set<std::string, std::less<>> ReadKnownFaults() {
    std::set<std::string, std::less<>> names;
    const char* list = std::getenv("NIMBREL_FUZZ_KNOWN_FAULTS");
    std::string name;
    for (const char* c = list ? list : "";; ++c) {
        if (*c == '\0' || *c == ' ' || *c == ',' || *c == '\n' || *c == '\t') {
            if (!name.empty())
                names.insert(name);
            name.clear();
            if (*c == '\0')
                break;
        } else {
            name += *c;
        }
    }
    return names;
}

} // namespace

void Check(bool holds, std::string_view invariant, std::string_view detail) {
    if (holds)
        return;
    static const std::set<std::string, std::less<>> known = ReadKnownFaults();
    static std::set<std::string, std::less<>> reported;
    const std::string name(invariant);
    if (known.contains(invariant)) {
        if (reported.insert(name).second)
            std::fprintf(stderr, "known fault seen (tolerated): %s: %.*s\n", name.c_str(),
                         static_cast<int>(detail.size()), detail.data());
        return;
    }
    std::fprintf(stderr, "invariant broken: %s: %.*s\n", name.c_str(), static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

std::pair<std::string_view, std::string_view> FirstLineAndRest(std::string_view text) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos)
        return {text, {}};
    return {text.substr(0, end), text.substr(end + 1)};
}

bool ContainsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace nimbrel::fuzz
