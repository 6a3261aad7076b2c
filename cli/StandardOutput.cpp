#include "cli/StandardOutput.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <unistd.h>

#include "cli/Commands.h"

namespace nimbrel {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

} // namespace

// On a terminal every piece shows at once, as the user waits for it there.
CheckedStandardOutput::CheckedStandardOutput()
    : m_buffer(::isatty(STDOUT_FILENO) == 1 ? 0 : kBufferBytes), m_previous(std::cout.rdbuf(this)) {
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

// std::cout outlives this object and is flushed once more at exit.
CheckedStandardOutput::~CheckedStandardOutput() {
    Drain();
    std::cout.rdbuf(m_previous);
}

int CheckedStandardOutput::Finish(int status) {
    std::cout.flush();
    Drain();
    if (m_error == 0)
        return status;
    std::cerr << "write error: " << std::strerror(m_error) << '\n';
    return status == kExitOk ? kExitFailure : status;
}

// After the first error nothing more is written: the output is cut anyway.
bool CheckedStandardOutput::WriteOut(const char* data, std::size_t size) {
    while (size > 0 && m_error == 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_error = errno;
            break;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return m_error == 0;
}

bool CheckedStandardOutput::Drain() {
    const bool written = WriteOut(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return written;
}

CheckedStandardOutput::int_type CheckedStandardOutput::overflow(int_type ch) {
    if (!Drain())
        return traits_type::eof();
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    if (m_buffer.empty())
        return WriteOut(&c, 1) ? ch : traits_type::eof();
    *pptr() = c;
    pbump(1);
    return ch;
}

// A text that does not fit into the buffer goes out in one write of its own.
std::streamsize CheckedStandardOutput::xsputn(const char* data, std::streamsize count) {
    const auto size = static_cast<std::size_t>(count);
    if (size == 0)
        return 0;
    if (size > static_cast<std::size_t>(epptr() - pptr())) {
        if (!Drain())
            return 0;
        if (size >= m_buffer.size())
            return WriteOut(data, size) ? count : 0;
    }
    std::memcpy(pptr(), data, size);
    pbump(static_cast<int>(count));
    return count;
}

int CheckedStandardOutput::sync() {
    return Drain() ? 0 : -1;
}

} // namespace nimbrel
