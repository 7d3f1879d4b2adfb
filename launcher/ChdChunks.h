#pragma once
// The decoded raw sectors of a CHD in order from sector 0, in chunks of whole sectors.
// Decoding a CHD costs far more than hashing it, so hunks are decoded ahead on worker
// threads, each with its own opened image, while the caller consumes the chunks in order.

#include "core/Result.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace OV::Content {
class Disc;
}

namespace OV::Launcher {

class ChdChunks {
public:
    static constexpr uint32_t kSectorBytes = 2352;

    // `opened` is the image already opened by the caller; it becomes the first worker's.
    // Up to `workers` images are opened in all; fewer when opening more fails.
    ChdChunks(const std::filesystem::path& image, Content::Disc& opened, uint32_t chunkSectors, unsigned workers);
    ~ChdChunks();
    ChdChunks(const ChdChunks&) = delete;
    ChdChunks& operator=(const ChdChunks&) = delete;

    // The next chunk's bytes copied into buffer (which holds at least one chunk); 0 after
    // the last sector; a read error text unchanged.
    Core::Result<size_t> Next(std::span<uint8_t> buffer);

    unsigned Workers() const { return static_cast<unsigned>(readers_.size()); }

private:
    struct Slot {
        std::vector<uint8_t> bytes;
        uint64_t chunk = UINT64_MAX;  // the chunk it holds when ready
        size_t size = 0;
        std::string error;
        bool ready = false;
    };
    static constexpr unsigned kSlotsPerWorker = 2;

    void Work(unsigned worker);
    size_t ChunkSize(uint64_t chunk) const;

    uint64_t sectorCount_ = 0;
    uint32_t chunkSectors_ = 0;
    uint64_t chunkCount_ = 0;
    uint64_t next_ = 0;  // the chunk the caller takes next
    std::string failed_;  // the error once returned, returned again after
    std::vector<std::unique_ptr<Content::Disc>> owned_;
    std::vector<Content::Disc*> readers_;
    std::vector<Slot> slots_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace OV::Launcher
