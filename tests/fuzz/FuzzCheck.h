#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace nimbrel::fuzz {

// Stops the run with the invariant's name when `holds` is false, so libFuzzer
// keeps the input that broke it. An invariant named in the environment
// variable NIMBREL_FUZZ_KNOWN_FAULTS (blank- or comma-separated) is only
// reported, once per run: the CI smoke run lists there the faults whose fix
// is still on its way, so that every other check keeps failing the build.
void Check(bool holds, std::string_view invariant, std::string_view detail = {});

std::string_view AsText(const std::uint8_t* data, std::size_t size);

// The input cut at its first line break: a target that needs a small second
// value (a folder, a name) takes it from the first line.
std::pair<std::string_view, std::string_view> FirstLineAndRest(std::string_view text);

bool ContainsLineBreak(std::string_view text);

} // namespace nimbrel::fuzz
