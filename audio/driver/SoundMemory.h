#pragma once
// The driver's sound memory image and the upload of sound banks into it: the bank
// upload state with the bank ids each sample slot holds.

#include "audio/driver/DriverRecords.h"

#include <cstdint>

namespace OV::Audio {

// Sample slots in sound memory and the first instrument each serves.
constexpr uint32_t kInstrumentSlotA = 0x35100, kInstrumentSlotB = 0x55100;
constexpr uint32_t kSfxSlot1 = 0xB100, kSfxSlot2 = 0x13100, kSfxSlot3 = 0x1B100;

struct BankUploadState {
    uint8_t header[64];       // the bank header, with the chosen address and first instrument
    uint32_t uploadAddress;   // 0: the next piece starts with a header
    uint32_t recordBytes;     // instrument record bytes still expected
    uint32_t sampleBytes;     // sample bytes still expected
    uint32_t writePosition;   // byte position in the instrument table
    uint32_t slotABank, slotBBank;
    uint32_t sfxSlotBank[3];  // effect slots 1, 2, 3
};
static_assert(sizeof(BankUploadState) == 100);
extern BankUploadState g_BankUpload;

// The 512 KiB sound memory image and its transfer address and completion callback.
struct SoundRam {
    static constexpr uint32_t kSize = 0x80000;
    static constexpr uint32_t kFirstAddress = 4112;  // below: the driver's reserved area
    uint8_t bytes[kSize];
    uint32_t transferAddress;
    void (*transferCallback)();
};
extern SoundRam g_SoundRam;

// Transfer address: accepted in 4112..0x7FFFF and rounded down to 8; otherwise 0 and
// the address is unchanged.
uint32_t SetSoundRamAddress(uint32_t address);
// Writes or reads n bytes at the transfer address, clipped at the end of the image;
// then runs the callback. Returns the bytes moved.
uint32_t WriteSoundRam(const uint8_t* source, uint32_t n);
uint32_t ReadSoundRam(uint8_t* destination, uint32_t n);
using SoundRamCallback = void (*)();
SoundRamCallback SetSoundRamCallback(SoundRamCallback callback);

// Bank upload in pieces: a 64-byte header ("QUAV", id at 4, destination at 16, sample
// size at 20, first instrument at 24, count at 28), the 16-byte instrument records,
// then the samples. UploadBankChunk returns the sample bytes still expected (0 when
// done, refused or when no upload runs). The first piece holds the whole header.
void BeginBankUpload();
uint32_t UploadBankChunk(const uint8_t* data, uint32_t length, uint32_t sfxSlotKind, bool wait);
// Ends an upload still expecting bytes (its file was shorter than its header says): the
// transfer is marked failed.
void AbortBankUpload();
// Battle start: the alternating slot choice and the instrument slots' ids forgotten.
void ResetSoundSessionFlags();
void PreferBankSlotB();
void RelocateInstrumentRecords(const NativeInstrument* source, NativeInstrument* destination, uint32_t offset,
                               uint32_t count);
void SwapWordBlocks(uint32_t* a, uint32_t* b, uint32_t bytes);

// A voice pair for a stream, 22 down to 12, stealing the oldest effect when none is
// free: the lower voice, or -1.
int32_t AllocateStreamVoicePair();

void ResetSoundMemoryState();

// The request bank of effect data with bank id: 1 in effect slot 2, 2 in slot 3, else 0.
uint32_t SfxRequestBank(uint32_t bankId);

}  // namespace OV::Audio
