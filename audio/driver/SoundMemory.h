#pragma once
// The driver's sound memory image and the upload of sound banks into it: the bank
// upload state with the bank ids each sample slot holds.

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

// The request bank of effect data with bank id: 1 in effect slot 2, 2 in slot 3, else 0.
uint32_t SfxRequestBank(uint32_t bankId);

}  // namespace OV::Audio
