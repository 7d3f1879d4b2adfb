#pragma once
// The emulated disc drive: the console program's sector-addressed reads, served from the
// extracted files of the content store, and the request machine the game issues its disc
// reads and XA plays through. The machine serves one request at a time: a data read is
// performed whole by the next StepCdRequests, an XA track is started, polled and stopped
// through the XA output the audio engine connects. The game's file-load service steps it
// once per frame.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace OV::Content {

// ---- sector reads ----------------------------------------------------------------------

// Copies count bytes of consecutive 2,048-byte sectors starting at first into
// destination; a file's last sector reads as zeros past its bytes, and a request
// may run on into the file that follows. 1 on success, 0 on failure.
int32_t ReadDiscSectors(int32_t first, uint32_t count, void* destination);

// Why the last read that failed on an extracted file failed ("cannot read <file>:
// <cause>"), cleared by taking it; empty when none did since.
std::string TakeDiscReadFailure();

// Logs one served read: at info for the first read of a file, at debug afterwards.
void LogDiscRead(std::string_view path, uint32_t sector, uint32_t bytes, std::string_view form, bool firstRead);

// Frees the set of files read so far (at process exit, and between tests).
void DestroyReadFileSet();

// ---- the request machine ---------------------------------------------------------------

enum CdRequestStateValue : uint8_t {
    kCdRequestIdle = 0,
    kCdRequestFailed = 4,
    kCdRequestRead = 5,
    kCdRequestXaStart = 6,
    kCdRequestXaPlaying = 7,
    kCdRequestXaStop = 9,
};

struct CdRequestState {
    uint16_t requestWord;  // the low byte is the state; 0x8000 when idle after a reset or an XA stop
    uint8_t xaVolume;      // 128 while no track plays, 0 while one plays
    uint8_t spare;
    int32_t sector;
    int32_t byteCount;  // of a read; the volume of an XA request
    int32_t sectorCount;  // (byteCount + 2047) >> 11
    void* destination;
    int32_t sectorsDone;
    int32_t sectorsDoneCopy;
    int32_t failureCount;
    int32_t cdVolumeWords[2];  // the CD mix volumes, 0 after an XA stop
    int32_t retries;           // per-request counter, cleared by every new request
};
static_assert(sizeof(CdRequestState) == 48);
static_assert(offsetof(CdRequestState, sector) == 4 && offsetof(CdRequestState, destination) == 16);

extern CdRequestState g_CdRequestState;

// Where XA tracks play: the audio engine's XA playback. Every stop tells the machine
// (OnXaPlaybackStopped), so that it leaves its XA states.
struct XaOutput {
    bool (*start)(int64_t sector, int32_t volume);
    int (*poll)();  // 0 idle or finished, 1 playing or draining, -1 failed
    void (*stop)();
};
// Connects the output XA requests play through (the game connects the audio engine's at
// start-up). Without one every XA start is refused, and a stop only returns the machine
// to idle.
void ConnectXaOutput(const XaOutput* output);

uint8_t GetCdRequestState();

// False (nothing stored) when the machine is busy or the byte count is negative.
bool RequestCdRead(int32_t sector, int32_t byteCount, void* destination);
// False when the machine is busy.
bool RequestXaPlay(int32_t sector, int32_t volume);
// Only while a track plays: asks for its stop.
bool RequestXaStop();
void StepCdRequests();
// XA playback stopped: an XA state returns to idle.
void OnXaPlaybackStopped();
// Title-session start: XA stopped, the machine idle; then three vertical blanks.
int32_t InitCdRequests();
// Idle machine, every field cleared (tests and the field reset); the XA output stays connected.
void ResetCdRequests();

}  // namespace OV::Content
