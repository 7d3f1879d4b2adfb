#pragma once
// The fixed slots the game loads its sound data into on demand: three effect bank
// slots (the third doubles as the room bank), the instrument bank on its way to sound
// memory, and four music slots of which one is current. Loads go through the game's
// file-load slots into buffers from the top of the game heap; polls finish them.
// Also the title session's sound start-up and the slot reset at the start of play.

#include "audio/driver/DriverRecords.h"
#include "game/base/FileLoad.h"

#include <cstdint>

namespace OV::Audio {

struct SoundFileEntry {
    uint32_t startSector;
    uint32_t byteSize;
};
static_assert(sizeof(SoundFileEntry) == 8);

// Where each numbered piece of sound data lies on the disc. An entry of size 0 is not
// listed (the tables are filled from the boot executable's data once their place there
// is known).
struct SoundFileTables {
    SoundFileEntry sfx[100];
    SoundFileEntry music[200];
    SoundFileEntry instrumentBanks[100];
    uint8_t musicBank[200];  // the instrument bank each music number needs
};
static_assert(sizeof(SoundFileTables) == 3400);
extern SoundFileTables g_SoundFileTables;

// A slot's read: none, a live file-load slot, or the failure marker (never a slot).
using SoundReadRequest = Game::FileLoadSlot*;
extern Game::FileLoadSlot* const kSoundReadFailed;

struct MusicSlot {
    uint8_t music;  // 0 = empty
    int32_t sequenceId;  // 0xFFFF = not playing
    ByteSpan data;
    SoundReadRequest request;
};

struct SfxBankSlot {
    uint8_t number;
    bool owned;  // the buffer came from the heap (a room bank does not)
    ByteSpan data;
    SoundReadRequest request;
};

struct SoundSlots {
    int32_t currentSlot;      // 0 = none
    int32_t currentSequence;  // 0xFFFF = none
    uint32_t currentMusic;    // 0xFFFF = none
    ByteSpan currentData;
    MusicSlot music[4];
    uint32_t selectedBank;  // 0 or 1..3
    SfxBankSlot sfx[3];     // slot 3 is the room bank
    ByteSpan instrumentBuffer;
    SoundReadRequest instrumentRequest;
    int32_t instrumentBank;
};
extern SoundSlots g_SoundSlots;

// The codes the sound error hook receives (it changes nothing).
constexpr int32_t kSoundErrorMusicSlot = 142;
constexpr int32_t kSoundErrorSfxReadPending = 143;
constexpr int32_t kSoundErrorSfxDataHeld = 144;
constexpr int32_t kSoundErrorInstrumentReadPending = 147;
constexpr int32_t kSoundErrorInstrumentBufferHeld = 148;
constexpr int32_t kSoundErrorMusicReadPending = 152;

// Effect slots.
int32_t LoadSfxBankSlot(int32_t number, int32_t slot);
int32_t LoadSfxBankFreeSlot(int32_t number);
int32_t LoadSfxBankSync(int32_t number);
int32_t PollSfxBankSlot(int32_t slot);
int32_t PollSfxBankLoads();
int32_t SelectSfxBank(int32_t slot);
int32_t FreeSfxBankSlot(int32_t slot);
int32_t SetRoomSfxBank(const ByteSpan& data);
int32_t ClearRoomSfxBank();
// The data of effect slot 1..3; null when the slot is empty or out of range.
const ByteSpan* SfxBankData(uint32_t slot);

// Instrument banks.
void LoadInstrumentBank(int32_t bank);
void LoadInstrumentBankForMusic(int32_t music);
int32_t PollInstrumentBankLoad();
int32_t LoadInstrumentBankSync(int32_t music);

// Music slots.
int32_t LoadMusicSlot(int32_t music, int32_t slot);
int32_t LoadMusicFreeSlot(int32_t music);
int32_t LoadMusicSlotSync(int32_t music, int32_t slot);
int32_t LoadMusicFreeSlotSync(int32_t music);
int32_t PollMusicSlotLoad(int32_t slot);
int32_t PollMusicLoads();
int32_t PlayMusicSlot(int32_t slot, int32_t volume, int32_t ticks);
int32_t StartMusicSlotLayer(int32_t slot);
int32_t StartMusicSlotFaded(int32_t slot, int32_t volume, int32_t ticks);
int32_t StopMusicSlot(int32_t slot);
int32_t FreeMusicSlot(int32_t slot);
int32_t StopCurrentMusic();
int32_t GetCurrentMusicSlot();
int32_t GetCurrentMusicId();
int32_t SetMusicSlotVolume(int32_t slot, int32_t volume, int32_t ticks);
int32_t SetMusicSlotParam209(int32_t slot, int32_t value, int32_t ticks);
int32_t SetMusicSlotParam213(int32_t slot, int32_t value, int32_t ticks);
int32_t GetMusicSlotSequenceState(int32_t slot);
int32_t GetMusicSlotSequenceState2(int32_t slot);

// Sound-data slot 3's heap data back to the heap (sound-data command 226 first).
int32_t FreeSoundDataSlot(int32_t index);

// Where the title session's start-up reads its resident sound data.
struct ResidentSoundRead {
    int32_t sector;
    int32_t bytes;
};
inline constexpr ResidentSoundRead kResidentWaveBanks[2] = {{63000, 34816}, {63021, 73728}};
inline constexpr ResidentSoundRead kResidentEffectSamples = {68709, 100352};
inline constexpr ResidentSoundRead kSystemEffectTable = {76000, 22528};

// The title session's sound start-up: the tick, the XA attenuation, the resident banks
// and effect samples into sound memory, the system effect table, the rotations.
void InitSoundSystem();
// The start of in-game play: every slot forgotten (the heap is rebuilt with the session).
void ResetSoundSlots();

void ResetSoundSlotsState();
// The whole sound side back to its start-up form: the driver, the slots, the tables.
void ResetSoundState();

}  // namespace OV::Audio
