#pragma once
// Stand-ins for console-library calls whose work the native system does elsewhere
// or not at all (memory card, CD streaming, sound processor, picture
// decompression). Each records its "library:name" in the unported-call registry and
// returns 0, a null pointer or nothing; it reads none of its arguments and writes
// no output. The parameter lists are open so that ported call sites keep theirs.
// Also here: the no-op routines and helpers that stand at console addresses.

#include <cstddef>
#include <cstdint>

namespace OV::Core {

// libcard (memory card)
int32_t LegacyApi_open(...);
int32_t LegacyApi_close(...);
int32_t LegacyApi_read(...);
int32_t LegacyApi_write(...);
int32_t LegacyApi_erase(...);
int32_t LegacyApi_rename(...);
int32_t LegacyApi_cd(...);
void* LegacyApi_firstfile(...);
void* LegacyApi_nextfile(...);
void InitCARD(...);
int32_t StartCARD(...);
int32_t _card_info(...);
int32_t _card_clear(...);
int32_t _card_load(...);
int32_t _card_format(...);

// libds (CD streaming)
void StSetRing(...);
void StUnSetRing(...);
void StSetStream(...);
int32_t StFreeRing(...);
int32_t StGetNext(...);
int32_t StGetBackloc(...);
int32_t DsInit(...);
int32_t DsCommand(...);
int32_t DsPacket(...);
int32_t DsGetSector(...);
int32_t DsControl(...);
int32_t DsControlB(...);
int32_t DsRead2(...);

// libspu (sound processor)
int32_t SpuSetNoiseClock(...);
int32_t SpuSetReverb(...);
int32_t SpuSetReverbModeType(...);
void SpuGetVoiceEnvelope(...);
void SpuSetCommonMasterVolume(...);
void SpuSetReverbModeDepth(...);
void SpuGetReverbModeType(...);
void SsUtReverbOn(...);
void SsUtReverbOff(...);

// libpress (picture decompression)
int32_t DecDCTvlc2(...);
int32_t DecDCToutCallback(...);
void DecDCTvlcBuild(...);
void DecDCTin(...);
void DecDCTout(...);

// CD position of a sector, counted from the two seconds of lead-in: BCD minute,
// BCD second, BCD frame, then 0. Returns output.
uint8_t* SectorToCdPosition(int32_t sector, uint8_t* output);

void NoOpHookVoid();
int32_t NoOpHookZero();
// The console program's error-code hook: the game's error numbers go nowhere.
void NoOpHook(int32_t code, int32_t argument);

}  // namespace OV::Core
