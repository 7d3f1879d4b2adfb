#include "core/console/ConsoleStubs.h"

#include "core/console/UnportedRegistry.h"

namespace OV::Core {

#define OV_STUB_ZERO(library, name)              \
    int32_t name(...) {                          \
        ReportUnported(#library ":" #name);      \
        return 0;                                \
    }
#define OV_STUB_NULL(library, name)              \
    void* name(...) {                            \
        ReportUnported(#library ":" #name);      \
        return nullptr;                          \
    }
#define OV_STUB_NONE(library, name)              \
    void name(...) { ReportUnported(#library ":" #name); }

OV_STUB_ZERO(libcard, LegacyApi_open)
OV_STUB_ZERO(libcard, LegacyApi_close)
OV_STUB_ZERO(libcard, LegacyApi_read)
OV_STUB_ZERO(libcard, LegacyApi_write)
OV_STUB_ZERO(libcard, LegacyApi_erase)
OV_STUB_ZERO(libcard, LegacyApi_rename)
OV_STUB_ZERO(libcard, LegacyApi_cd)
OV_STUB_NULL(libcard, LegacyApi_firstfile)
OV_STUB_NULL(libcard, LegacyApi_nextfile)
OV_STUB_NONE(libcard, InitCARD)
OV_STUB_ZERO(libcard, StartCARD)
OV_STUB_ZERO(libcard, _card_info)
OV_STUB_ZERO(libcard, _card_clear)
OV_STUB_ZERO(libcard, _card_load)
OV_STUB_ZERO(libcard, _card_format)

OV_STUB_NONE(libds, StSetRing)
OV_STUB_NONE(libds, StUnSetRing)
OV_STUB_NONE(libds, StSetStream)
OV_STUB_ZERO(libds, StFreeRing)
OV_STUB_ZERO(libds, StGetNext)
OV_STUB_ZERO(libds, StGetBackloc)
OV_STUB_ZERO(libds, DsInit)
OV_STUB_ZERO(libds, DsCommand)
OV_STUB_ZERO(libds, DsPacket)
OV_STUB_ZERO(libds, DsGetSector)
OV_STUB_ZERO(libds, DsControl)
OV_STUB_ZERO(libds, DsControlB)
OV_STUB_ZERO(libds, DsRead2)

OV_STUB_ZERO(libspu, SpuSetNoiseClock)
OV_STUB_ZERO(libspu, SpuSetReverb)
OV_STUB_ZERO(libspu, SpuSetReverbModeType)
OV_STUB_NONE(libspu, SpuGetVoiceEnvelope)
OV_STUB_NONE(libspu, SpuSetCommonMasterVolume)
OV_STUB_NONE(libspu, SpuSetReverbModeDepth)
OV_STUB_NONE(libspu, SpuGetReverbModeType)
OV_STUB_NONE(libspu, SsUtReverbOn)
OV_STUB_NONE(libspu, SsUtReverbOff)

OV_STUB_ZERO(libpress, DecDCTvlc2)
OV_STUB_ZERO(libpress, DecDCToutCallback)
OV_STUB_NONE(libpress, DecDCTvlcBuild)
OV_STUB_NONE(libpress, DecDCTin)
OV_STUB_NONE(libpress, DecDCTout)

#undef OV_STUB_ZERO
#undef OV_STUB_NULL
#undef OV_STUB_NONE

namespace {

uint8_t ToBcd(int64_t value) { return static_cast<uint8_t>(((value / 10) % 10) << 4 | (value % 10)); }

}  // namespace

uint8_t* SectorToCdPosition(int32_t sector, uint8_t* output) {
    // Positions before the lead-in do not exist; they read as the disc's start.
    int64_t position = static_cast<int64_t>(sector) + 150;
    if (position < 0) position = 0;
    output[0] = ToBcd(position / 4500);
    output[1] = ToBcd((position / 75) % 60);
    output[2] = ToBcd(position % 75);
    output[3] = 0;
    return output;
}

void NoOpHookVoid() {}

int32_t NoOpHookZero() { return 0; }

void NoOpHook(int32_t, int32_t) {}

}  // namespace OV::Core
