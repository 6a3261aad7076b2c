/*
 * Aborts on a broken invariant unless the environment lists its name, and cuts raw fuzz input into
 * text views that share the caller's bytes.
 */
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <sstream>

namespace nimbrel::fuzz {

namespace {

std::set<std::string, std::less<>> ReadKnownFaults() {
    const char* list = std::getenv("NIMBREL_FUZZ_KNOWN_FAULTS");
    std::string text = list ? list : "";
    // Commas become blanks so that stream extraction splits on both, and "a, b" yields two names
    // with no empty one between.
    std::replace(text.begin(), text.end(), ',', ' ');
    std::istringstream words(text);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

} // namespace

void Check(bool holds, std::string_view invariant, std::string_view detail) {
    if (holds)
        return;
    // Read at the first broken invariant and kept for the rest of the process.
    static const std::set<std::string, std::less<>> known = ReadKnownFaults();
    static std::set<std::string, std::less<>> reported;
    const std::string name(invariant);
    if (known.contains(invariant)) {
        // Insertion succeeds only the first time, which limits each tolerated name to one message.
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
    // "ab\ncd" gives "ab" and "cd"; a CR before the break stays with the first part.
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos)
        return {text, {}};
    return {text.substr(0, end), text.substr(end + 1)};
}

bool ContainsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace nimbrel::fuzz
