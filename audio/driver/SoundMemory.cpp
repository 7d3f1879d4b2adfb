// Sound memory, bank upload in pieces and the sample slots' bank ids.

#include "audio/driver/SoundMemory.h"

#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/SoundEffects.h"
#include "core/Log.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace OV::Audio {

using Core::LogFormat;
using Core::LogLevel;

SoundRam g_SoundRam{};
BankUploadState g_BankUpload{};

namespace {

constexpr uint32_t kSlotBFlag = 0x10000;  // status word 1: the next ordinary bank goes to slot B

uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A bank whose converted instruments could not be installed: its transfer ends failed,
// so that the sample writes behind the header do not report it complete.
bool g_UploadInstallFailed = false;

void TransferDone() { g_SoundTransferStatus.store(g_UploadInstallFailed ? -1 : 0, std::memory_order_release); }

uint8_t* InstrumentBytes() { return reinterpret_cast<uint8_t*>(g_NativeInstrumentTable.data()); }

void EndUpload() {
    g_BankUpload.recordBytes = g_BankUpload.sampleBytes = 0;
    g_SoundDriver.status.word0 &= ~1u;
}

// A bank that did not arrive is held by no slot, so that it is loaded again.
void ForgetBank(uint32_t id) {
    BankUploadState& u = g_BankUpload;
    for (uint32_t* slot : {&u.slotABank, &u.slotBBank, &u.sfxSlotBank[0], &u.sfxSlotBank[1], &u.sfxSlotBank[2]})
        if (*slot == id) *slot = 0;
}

// A refused bank: nothing is written and a waiter sees the transfer failed.
void RefuseUpload() {
    EndUpload();
    g_SoundTransferStatus.store(-1, std::memory_order_release);
}

// Chooses the slot of a new bank from its header; false (logged) when refused.
bool ChooseSlot(const uint8_t* header, uint32_t kind, uint32_t* address, uint32_t* first) {
    BankUploadState& u = g_BankUpload;
    SoundDriverGlobals& d = g_SoundDriver;
    const uint32_t id = U32(header + 4), destination = U32(header + 16), sampleSize = U32(header + 20);
    const uint32_t count = U32(header + 28);
    if (destination == kSfxSlot1) {
        for (uint32_t& slot : u.sfxSlotBank)
            if (slot == id) slot = 0;
        const uint32_t k = kind == 2 ? 2 : kind == 1 ? 1 : 0;
        const uint32_t addresses[3] = {kSfxSlot1, kSfxSlot2, kSfxSlot3};
        u.sfxSlotBank[k] = id;
        *address = addresses[k];
        *first = 128 + 32 * k;
    } else if (destination == kInstrumentSlotA) {
        if (d.mainPlayer.active == 0) d.mainPlayer.flags &= ~(kPlayerBankNotInB | kPlayerBankInB);
        const bool toB = (d.mainPlayer.flags & kPlayerBankNotInB) ||
                         ((d.status.word1 & kSlotBFlag) && !(d.mainPlayer.flags & kPlayerBankInB));
        if (count > 32 || sampleSize > 0x20000) {
            d.status.word1 &= ~kSlotBFlag;
            u.slotBBank = 0;
            u.slotABank = id;
            *address = kInstrumentSlotA, *first = 64;
        } else if (toB) {
            d.status.word1 &= ~kSlotBFlag;
            u.slotBBank = id;
            if (u.slotABank == id) u.slotABank = 0;
            *address = kInstrumentSlotB, *first = 96;
        } else {
            d.status.word1 |= kSlotBFlag;
            u.slotABank = id;
            if (u.slotBBank == id) u.slotBBank = 0;
            *address = kInstrumentSlotA, *first = 64;
        }
    } else {
        *address = destination;
        *first = U32(header + 24);
    }
    if (*first > kInstrumentSlots || count > kInstrumentSlots - *first) {
        LogFormat(LogLevel::Error, "audio", "bank {} refused: instruments {}+{} beyond {}", id, *first, count,
                  kInstrumentSlots);
        return false;
    }
    if (*address < SoundRam::kFirstAddress || *address >= SoundRam::kSize) {
        LogFormat(LogLevel::Error, "audio", "bank {} refused: destination 0x{:X} outside sound memory", id, *address);
        return false;
    }
    return true;
}

}  // namespace

uint32_t SetSoundRamAddress(uint32_t address) {
    if (address < SoundRam::kFirstAddress || address >= SoundRam::kSize) return 0;
    g_SoundRam.transferAddress = address & ~7u;
    return g_SoundRam.transferAddress;
}

uint32_t WriteSoundRam(const uint8_t* source, uint32_t n) {
    const uint32_t at = g_SoundRam.transferAddress;
    n = std::min(n, at < SoundRam::kSize ? SoundRam::kSize - at : 0u);
    if (n != 0) std::memcpy(g_SoundRam.bytes + at, source, n);
    if (g_SoundRam.transferCallback != nullptr) g_SoundRam.transferCallback();
    return n;
}

uint32_t ReadSoundRam(uint8_t* destination, uint32_t n) {
    const uint32_t at = g_SoundRam.transferAddress;
    n = std::min(n, at < SoundRam::kSize ? SoundRam::kSize - at : 0u);
    if (n != 0) std::memcpy(destination, g_SoundRam.bytes + at, n);
    if (g_SoundRam.transferCallback != nullptr) g_SoundRam.transferCallback();
    return n;
}

SoundRamCallback SetSoundRamCallback(SoundRamCallback callback) {
    return std::exchange(g_SoundRam.transferCallback, callback);
}

void BeginBankUpload() {
    g_BankUpload.uploadAddress = 0;
    g_SoundDriver.status.word0 |= 1;
}

uint32_t UploadBankChunk(const uint8_t* data, uint32_t length, uint32_t kind, bool wait) {
    BankUploadState& u = g_BankUpload;
    if (!(g_SoundDriver.status.word0 & 1)) return u.sampleBytes;
    if (data == nullptr) length = 0;
    if (u.uploadAddress == 0) {
        if (length < sizeof u.header || U32(data) != QuavSequence::kMagic) {
            LogFormat(LogLevel::Error, "audio", "bank upload refused: the first piece ({} bytes) holds no QUAV header",
                      length);
            RefuseUpload();
            return 0;
        }
        uint32_t address = 0, first = 0;
        if (!ChooseSlot(data, kind, &address, &first)) {
            ForgetBank(U32(data + 4));
            RefuseUpload();
            return 0;
        }
        std::memcpy(u.header, data, sizeof u.header);
        Put32(u.header + 16, address);
        Put32(u.header + 24, first);
        // The voices play the converted bank: its SFZ instruments go to the same slots.
        g_UploadInstallFailed = InstallNativeBank(u.header, first, address) != 0;
        u.uploadAddress = address;
        u.sampleBytes = U32(data + 20);
        u.recordBytes = 16 * U32(data + 28);
        u.writePosition = 16 * first;
        data += sizeof u.header;
        length -= sizeof u.header;
    }
    if (u.recordBytes != 0 && length != 0) {
        const uint32_t n = std::min(u.recordBytes, length);
        std::memcpy(InstrumentBytes() + u.writePosition, data, n);
        u.writePosition += n;
        u.recordBytes -= n;
        data += n;
        length -= n;
        if (u.recordBytes == 0) {
            const uint32_t first = U32(u.header + 24), count = U32(u.header + 28);
            for (uint32_t i = first; i < first + count; ++i) {
                g_NativeInstrumentTable[i].sampleAddress += u.uploadAddress;
                g_NativeInstrumentTable[i].loopAddress += u.uploadAddress;
            }
        }
    }
    if (u.recordBytes == 0 && u.sampleBytes != 0 && length != 0) {
        const uint32_t n = std::min(u.sampleBytes, length);
        g_SoundRam.transferAddress = u.uploadAddress < SoundRam::kSize ? u.uploadAddress : SoundRam::kSize;
        g_SoundTransferStatus.store(1, std::memory_order_release);
        SoundRamCallback previous = SetSoundRamCallback(TransferDone);
        WriteSoundRam(data, n);
        SetSoundRamCallback(previous);
        // Transfers complete inside the write, so a waiter never waits.
        (void)wait;
        u.uploadAddress += n;
        u.sampleBytes -= n;
    }
    if (u.recordBytes == 0 && u.sampleBytes == 0) {
        g_SoundDriver.status.word0 &= ~1u;
        return 0;
    }
    return u.sampleBytes;
}

void AbortBankUpload() {
    if (!(g_SoundDriver.status.word0 & 1)) return;
    ForgetBank(U32(g_BankUpload.header + 4));
    RefuseUpload();
}

void ResetSoundSessionFlags() {
    g_SoundDriver.status.word1 &= ~kSlotBFlag;
    g_BankUpload.slotABank = g_BankUpload.slotBBank = 0;
}

void PreferBankSlotB() { g_SoundDriver.status.word1 |= kSlotBFlag; }

void RelocateInstrumentRecords(const NativeInstrument* source, NativeInstrument* destination, uint32_t offset,
                               uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        NativeInstrument r = source[i];
        r.sampleAddress += offset;
        r.loopAddress += offset;
        destination[i] = r;
    }
}

void SwapWordBlocks(uint32_t* a, uint32_t* b, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes / 4; ++i) std::swap(a[i], b[i]);
}

int32_t AllocateStreamVoicePair() {
    const SoundDriverGlobals& d = g_SoundDriver;
    for (;;) {
        const uint32_t busy = d.sfxActive | d.sfxPaused | d.reservedVoices;
        for (uint32_t low = 22; low >= kSfxFirstVoice; low -= 2)
            if (!(busy & (3u << low))) return static_cast<int32_t>(low);
        if (!StopSfx(0, kStopOldest)) return -1;
    }
}

void ResetSoundMemoryState() {
    g_UploadInstallFailed = false;
    std::memset(&g_SoundRam, 0, sizeof g_SoundRam);
    g_BankUpload = BankUploadState{};
}

}  // namespace OV::Audio
