#include "signature/ParallelWrite.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "platform/TextFile.h"

namespace nimbrel {

namespace {

// The waits are for the disk, not the processor: more writers than cores
// pay off, up to the point where the disk queue is full.
constexpr std::size_t kMaxWriters = 8;

bool TryWrite(const PendingFile& file) {
    try {
        WriteFileAtomic(file.Target, file.Bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

std::vector<bool> WriteFilesAtomic(std::span<const PendingFile> files) {
    // One flag per file in its own byte: writers never share a memory word.
    std::vector<unsigned char> written(files.size(), 0);
    std::atomic<std::size_t> next{0};
    auto writer = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++)
            written[i] = TryWrite(files[i]) ? 1 : 0;
    };
    const std::size_t helpers = std::min(kMaxWriters, files.size()) - (files.empty() ? 0 : 1);
    {
        std::vector<std::jthread> pool;
        pool.reserve(helpers);
        for (std::size_t i = 0; i < helpers; ++i) {
            try {
                pool.emplace_back(writer);
            } catch (const std::system_error&) {
                break; // no more threads to be had: the ones running and this one share the work
            }
        }
        writer();
    }
    return std::vector<bool>(written.begin(), written.end());
}

} // namespace nimbrel
