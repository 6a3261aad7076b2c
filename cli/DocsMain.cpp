#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/CommandDocs.h"

// Run by the build: writes nimbrel-cli's manual page (from its template) and
// its bash completion, both made from the lists its --help shows.
//
//   nimbrel-cli-docs manual TEMPLATE OUTPUT
//   nimbrel-cli-docs completion OUTPUT

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    try {
        if (what == "manual" && argc == 4) {
            WriteAll(argv[3], nimbrel::ManualPage(ReadAll(argv[2])));
            return 0;
        }
        if (what == "completion" && argc == 3) {
            WriteAll(argv[2], nimbrel::BashCompletion());
            return 0;
        }
    } catch (const std::exception& error) {
        std::cerr << "nimbrel-cli-docs: " << error.what() << '\n';
        return 1;
    }
    std::cerr << "usage: nimbrel-cli-docs manual TEMPLATE OUTPUT | completion OUTPUT\n";
    return 2;
}
