#pragma once

#include <cstddef>
#include <streambuf>
#include <vector>

namespace nimbrel {

// std::cout of one nimbrel-cli run, written to descriptor 1 through a buffer
// of its own that keeps the reason of the first write error: stdio keeps
// only a flag once part of a long output has gone, so a command printing
// into a full disk or /dev/full would otherwise look like a success.
// Installed for the object's life.
class CheckedStandardOutput final : public std::streambuf {
  public:
    CheckedStandardOutput();
    ~CheckedStandardOutput() override;
    CheckedStandardOutput(const CheckedStandardOutput&) = delete;
    CheckedStandardOutput& operator=(const CheckedStandardOutput&) = delete;

    // The command's exit status once everything it printed is out: after a
    // write error "write error: " and the reason go to stderr, and a
    // success becomes a failure.
    int Finish(int status);

  protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;

  private:
    bool Drain();
    bool WriteOut(const char* data, std::size_t size);

    std::vector<char> m_buffer; // empty on a terminal
    std::streambuf* m_previous;
    int m_error = 0;
};

} // namespace nimbrel
