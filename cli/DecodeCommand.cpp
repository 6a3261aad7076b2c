#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

#include "cli/Commands.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "weather/MetarDecoder.h"
#include "weather/StationNames.h"

namespace nimbrel {

namespace {

constexpr const char* kDecodeUsage = "usage: nimbrel-cli decode FILE... (- for standard input)";
// A raw report is a few hundred bytes; the services' answers are read up to
// the download's own limit, and so are these files.
constexpr std::size_t kRawReportLimit = kMiB;

// At most the limit and one byte more, from any kind of file: a pipe is a
// fine place to get a report from.
std::string ReadBounded(std::istream& in) {
    std::string text;
    std::array<char, 16 * 1024> piece{};
    while (text.size() <= kRawReportLimit && in.read(piece.data(), piece.size()).gcount() > 0)
        text.append(piece.data(), static_cast<std::size_t>(in.gcount()));
    return text;
}

std::optional<std::string> ReadInput(const std::string& name) {
    std::string text;
    if (name == "-") {
        text = ReadBounded(std::cin);
    } else {
        std::ifstream file(name, std::ios::binary);
        if (!file) {
            std::cerr << "Cannot read " << name << ": " << std::strerror(errno) << '\n';
            return std::nullopt;
        }
        errno = 0;
        text = ReadBounded(file);
        if (file.bad()) {
            std::cerr << "Cannot read " << name << ": " << (errno != 0 ? std::strerror(errno) : "read error")
                      << '\n';
            return std::nullopt;
        }
    }
    if (text.size() > kRawReportLimit) {
        std::cerr << "Cannot read " << name << ": larger than 1 MiB, not a raw weather report\n";
        return std::nullopt;
    }
    return text;
}

std::string DisplayName(const std::string& name) {
    return name == "-" ? "standard input" : name;
}

// Every FILE is decoded even when one before it fails.
bool DecodeFile(const std::string& name, StationNames& names, const metar::UtcTime& now, bool& first) {
    const std::optional<std::string> text = ReadInput(name);
    if (!text)
        return false;
    const std::vector<RawReport> reports = ReadRawReports(*text);
    if (reports.empty()) {
        std::cerr << DisplayName(name) << ": holds no METAR report\n";
        return false;
    }
    if (!first)
        std::cout << '\n';
    first = false;
    // Several reports come newest first: the newest is the weather now.
    const RawReport& newest = reports.front();
    std::cout << DecodeMetar(newest, names.StationLine(StationOf(newest)), now);
    return true;
}

} // namespace

int RunDecodeCommand(const Args& args) {
    if (args.empty())
        return UsageError(kDecodeUsage);
    for (const std::string& arg : args)
        if (arg.size() > 1 && arg[0] == '-')
            return UsageError("Unknown option " + arg + "\n" + kDecodeUsage);
    StationNames names(ResolveAppDir(ExecutableFolder()));
    const metar::UtcTime now = metar::UtcNow();
    bool allDecoded = true;
    bool first = true;
    // A write error on standard output fails the command where nimbrel-cli
    // hands its status back.
    for (const std::string& name : args)
        allDecoded = DecodeFile(name, names, now, first) && allDecoded;
    return allDecoded ? kExitOk : kExitFailure;
}

} // namespace nimbrel
