/*
 * Runs a reader thread against repeated signature generation and checks that each read of the
 * default signature file gives a complete text. The reader judges a read by its size, first line
 * and last line, so it need not know which run wrote the file. The main thread generates, stops
 * the reader through an atomic flag, and joins it before it looks at the recorded failure.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/signature/GeneratorFixture.h"

namespace nimbrel::test {
namespace {
namespace fs = std::filesystem;

std::string ReadIfPresent(const fs::path& path, bool& opened) {
    std::ifstream in(path, std::ios::binary);
    opened = static_cast<bool>(in);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Generator runs in one test; NIMBREL_STRESS_RUNS asks for more by hand.
int StressRuns() {
    const char* runs = std::getenv("NIMBREL_STRESS_RUNS");
    const int wanted = runs != nullptr ? std::atoi(runs) : 0;
    return wanted > 0 ? wanted : 40;
}

// A mail client may read the default signature at any moment: it must see a
// whole signature, old or new, never a missing, empty or half-written file.
TEST_F(GeneratorTest, ReaderNeverSeesAPartialDefaultSignature) {
    std::string body;
    for (int i = 0; i < 200; ++i)
        body += "<P>line " + std::to_string(1000 + i) + " of a long signature %DATETIME%</P>\r\n";
    Template("nb_html.htm", "<HTML>\r\n" + body + "</HTML>\r\n");
    ctx().AppSettings.CreatedBy = false;
    Generate();
    const fs::path target = SigFolder() / "SIG_nb_default.htm";
    // Later files are compared with this size, so %DATETIME% has to expand to the same width in
    // every run.
    const std::size_t size = fs::file_size(target);
    ASSERT_GT(size, 10000u);

    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> bad{0};
    std::string firstBad;
    std::thread reader([&] {
        while (!done) {
            bool opened = false;
            const std::string text = ReadIfPresent(target, opened);
            ++reads;
            const bool whole = opened && text.size() == size && text.starts_with("<HTML>\r\n<P>line 1000 ") &&
                               text.ends_with("</P>\r\n</HTML>\r\n");
            // Only the first bad read writes firstBad, a plain string that the main thread may
            // read only after the join.
            if (!whole && bad++ == 0)
                firstBad = opened ? text.substr(0, 200) : "(could not open)";
        }
    });
    const int runs = StressRuns();
    for (int run = 0; run < runs; ++run) {
        h.clock.AdvanceMs(1000);
        Generate();
    }
    const std::string lastTime = h.clock.LongTime(h.clock.Now());
    done = true;
    reader.join();

    EXPECT_EQ(bad.load(), 0) << firstBad;
    // Guards against a pass where the reader hardly ran: 40 runs need more than 4 reads.
    EXPECT_GT(reads.load(), runs / 10);
    EXPECT_NE(ReadFile(target).find(lastTime), std::string::npos) << "the last run's signature is in place";
}

} // namespace
} // namespace nimbrel::test
