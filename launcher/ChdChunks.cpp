#include "launcher/ChdChunks.h"

#include "content/Disc.h"

#include <algorithm>
#include <cstring>

namespace OV::Launcher {

ChdChunks::ChdChunks(const std::filesystem::path& image, Content::Disc& opened, uint32_t chunkSectors,
                     unsigned workers)
    : sectorCount_(opened.Image().sectorCount), chunkSectors_(std::max<uint32_t>(chunkSectors, 1)) {
    chunkCount_ = (sectorCount_ + chunkSectors_ - 1) / chunkSectors_;
    readers_.push_back(&opened);
    workers = std::clamp<unsigned>(workers, 1, static_cast<unsigned>(std::max<uint64_t>(chunkCount_, 1)));
    while (readers_.size() < workers) {
        auto more = Content::Disc::Open(image);
        if (!more || (*more)->Image().sectorCount != sectorCount_) break;
        readers_.push_back(more->get());
        owned_.push_back(std::move(*more));
    }
    slots_.resize(readers_.size() * kSlotsPerWorker);
    if (readers_.size() > 1)
        for (unsigned w = 0; w < readers_.size(); ++w) threads_.emplace_back([this, w] { Work(w); });
}

ChdChunks::~ChdChunks() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

size_t ChdChunks::ChunkSize(uint64_t chunk) const {
    return static_cast<size_t>(std::min<uint64_t>(chunkSectors_, sectorCount_ - chunk * chunkSectors_));
}

// Worker w decodes chunks w, w + W, w + 2W, ... into its own slots in turn.
void ChdChunks::Work(unsigned worker) {
    const unsigned count = static_cast<unsigned>(readers_.size());
    std::vector<uint8_t> decoded(size_t{chunkSectors_} * kSectorBytes);
    for (uint64_t chunk = worker, round = 0; chunk < chunkCount_; chunk += count, ++round) {
        const uint32_t sectors = static_cast<uint32_t>(ChunkSize(chunk));
        Core::Status read = readers_[worker]->Image().ReadSectors(static_cast<uint32_t>(chunk * chunkSectors_), sectors,
                                                                 decoded);
        Slot& slot = slots_[worker * kSlotsPerWorker + round % kSlotsPerWorker];
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return stopping_ || !slot.ready; });
        if (stopping_) return;
        slot.bytes.swap(decoded);
        decoded.resize(size_t{chunkSectors_} * kSectorBytes);
        slot.chunk = chunk;
        slot.size = size_t{sectors} * kSectorBytes;
        slot.error = read ? std::string() : read.ErrorText();
        slot.ready = true;
        guard.unlock();
        changed_.notify_all();
        if (!read) return;
    }
}

Core::Result<size_t> ChdChunks::Next(std::span<uint8_t> buffer) {
    // The worker that failed has stopped: its later chunks never come.
    if (!failed_.empty()) return Core::MakeError(failed_);
    if (next_ >= chunkCount_) return size_t{0};
    const uint64_t chunk = next_++;
    if (threads_.empty()) {
        const uint32_t sectors = static_cast<uint32_t>(ChunkSize(chunk));
        if (Core::Status read = readers_[0]->Image().ReadSectors(static_cast<uint32_t>(chunk * chunkSectors_), sectors,
                                                                buffer);
            !read)
            return std::move(read).TakeError();
        return size_t{sectors} * kSectorBytes;
    }
    const unsigned count = static_cast<unsigned>(readers_.size());
    Slot& slot = slots_[(chunk % count) * kSlotsPerWorker + (chunk / count) % kSlotsPerWorker];
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return slot.ready && slot.chunk == chunk; });
    Core::Result<size_t> result = size_t{0};
    if (!slot.error.empty()) {
        failed_ = slot.error;
        result = Core::MakeError(slot.error);
    } else {
        std::memcpy(buffer.data(), slot.bytes.data(), slot.size);
        result = slot.size;
    }
    slot.ready = false;
    guard.unlock();
    changed_.notify_all();
    return result;
}

}  // namespace OV::Launcher
