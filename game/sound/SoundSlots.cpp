// Sound-data slots, their loads and polls, the music slot operations and the sound
// start-up of the title session.

#include "game/sound/SoundSlots.h"

#include "audio/AudioState.h"
#include "audio/XaPlayback.h"
#include "audio/driver/SoundDataSlots.h"
#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/RoomStream.h"
#include "audio/driver/SoundApi.h"
#include "audio/driver/SoundEffects.h"
#include "audio/driver/SoundMemory.h"
#include "content/ContentStore.h"
#include "core/Log.h"
#include "core/console/ConsoleStubs.h"
#include "game/base/GameHeap.h"
#include "game/sound/SfxVoiceGroups.h"

#include <iterator>

namespace OV::Audio {

using Core::LogFormat;
using Core::LogLevel;
using Game::FileLoadSlot;

namespace {

// Zero means empty for buffers, requests and slot numbers, but sequence ids and the current music
// use 0xFFFF for none, so a zeroed record alone is not a proper empty state. The static start
// value and ResetSoundSlots both take it from here, which keeps them alike.
constexpr SoundSlots SlotsAtStart() {
    SoundSlots s{};
    s.currentSequence = 0xFFFF;
    s.currentMusic = 0xFFFF;
    for (MusicSlot& m : s.music) m.sequenceId = 0xFFFF;
    return s;
}

}  // namespace

// All sizes start at 0, so StartRead refuses each load until the tables are filled.
SoundFileTables g_SoundFileTables{};
SoundSlots g_SoundSlots = SlotsAtStart();

namespace {

// The failure marker: an address that is no file-load slot.
FileLoadSlot g_FailureMarker{};

constexpr uint16_t kReadFinished = Game::kFileLoadDone;
constexpr uint16_t kReadFailed = 6;
// PollInstrumentBankLoad writes this state into the slot itself, to carry the same slot on through
// the upload once its read is done.
constexpr uint16_t kTransferRuns = 7;
// This is 65535, not -1. A refused start returns -1, so the two values must not be mixed up in
// comparisons.
constexpr int32_t kNoSequence = 0xFFFF;

// Only reports the code. Whether a caller goes on or returns is decided by its own tests.
void Hook(int32_t code) { Core::NoOpHook(code, 0); }

// Both tests are needed before a request is dereferenced, because the failure marker is a non-null
// pointer too.
bool Live(SoundReadRequest r) { return r != nullptr && r != kSoundReadFailed; }

// A read that is replaced: its file-load slot goes back, so the 32 slots never run out.
void DropRead(SoundReadRequest& r) {
    if (Live(r)) Game::CancelFileLoad(r);
    r = nullptr;
}

// Emptying the span makes a second call do nothing, so a buffer is not given back twice through
// the same span.
void FreeBuffer(ByteSpan& buffer) {
    if (buffer.begin != nullptr) Game::GameHeapFreeTop(const_cast<uint8_t*>(buffer.begin));
    buffer = {};
}

// Claims a file-load slot for the entry, allocates its buffer at the heap top and
// queues the read. False (logged, nothing held) when the entry is not listed or the
// heap cannot give the buffer.
bool StartRead(const SoundFileEntry& entry, const char* what, int32_t number, SoundReadRequest& request,
               ByteSpan& buffer) {
    // Tested before anything is claimed, so this return has nothing to give back.
    if (entry.byteSize == 0) {
        LogFormat(LogLevel::Error, "audio", "{} {} is not listed in the sound file table", what, number);
        return false;
    }
    // The slot is claimed before the buffer, so a failed allocation has to release it again; no
    // request would point to it otherwise.
    FileLoadSlot* slot = Game::ClaimFileLoadSlot({entry.startSector, entry.byteSize});
    auto* data = static_cast<uint8_t*>(Game::GameHeapAllocTop(entry.byteSize));
    if (data == nullptr) {
        LogFormat(LogLevel::Error, "audio", "{} {}: the game heap cannot give {} bytes", what, number, entry.byteSize);
        Game::ReleaseFileLoadSlot(slot);
        return false;
    }
    Game::QueueFileLoad(slot, data);
    // The caller's request and buffer are written only once the read is queued. On failure they
    // keep their values; on success the caller owns both.
    request = slot;
    buffer = {data, data + entry.byteSize};
    return true;
}

// 0 nothing pending, 1 reading, 0 finished, -1 failed (the request then holds the
// failure marker; a later poll of the marker reports 0).
int32_t PollRead(SoundReadRequest& request, ByteSpan& buffer, uint8_t& number) {
    if (!Live(request)) return 0;
    const uint16_t state = request->state;
    if (state == kReadFinished) {
        // The buffer stays, since it now holds the loaded data. The null request is what lets
        // SfxBankData hand that data out.
        Game::ReleaseFileLoadSlot(request);
        request = nullptr;
        return 0;
    }
    if (state == kReadFailed) {
        Game::ReleaseFileLoadSlot(request);
        request = kSoundReadFailed;
        // Buffer and number go together, which leaves the slot empty. With the old number still
        // there, LoadMusicSlot would take the music as loaded already and LoadMusicFreeSlot would
        // pass the slot by.
        FreeBuffer(buffer);
        number = 0;
        return -1;
    }
    return 1;
}

// Still reading outranks failed, and failed outranks idle: polls of 0, -1, 1 combine to 1, and 0,
// -1, 0 to -1. A failure can therefore hide behind another slot's running read, and the next poll
// of the failed slot gives 0. Callers that wait on the combined value look at the slot's buffer
// afterwards.
int32_t Combine(int32_t combined, int32_t one) {
    if (one == 1) return 1;
    if (one == -1 && combined != 1) return -1;
    return combined;
}

// Slot numbers count from 1 and the arrays from 0. Number 0 means no slot, so it gives null here
// like other numbers out of range.
SfxBankSlot* Sfx(int32_t slot) { return slot >= 1 && slot <= 3 ? &g_SoundSlots.sfx[slot - 1] : nullptr; }
MusicSlot* Music(int32_t slot) { return slot >= 1 && slot <= 4 ? &g_SoundSlots.music[slot - 1] : nullptr; }

// currentMusic is not touched and keeps the number of the music started last.
void ClearCurrent() {
    g_SoundSlots.currentSlot = 0;
    g_SoundSlots.currentSequence = kNoSequence;
    g_SoundSlots.currentData = {};
}

// The index must already be known to be 1..4, as it is used unchecked. The current slot is cleared
// even when the slot has no sequence id, because StartMusic makes a slot current before it knows
// whether the start was accepted.
void StopSlotSequence(int32_t index) {
    MusicSlot& m = g_SoundSlots.music[index - 1];
    if (m.sequenceId != kNoSequence) StopSequenceCommand(static_cast<uint32_t>(m.sequenceId));
    m.sequenceId = kNoSequence;
    if (g_SoundSlots.currentSlot == index) ClearCurrent();
}

// Starts the slot's sequence with start (16, 20 or 26); the slot becomes current.
template <typename Start>
int32_t StartMusic(int32_t slot, Start start, bool slideVolume, int32_t volume, int32_t ticks) {
    MusicSlot* m = Music(slot);
    if (m == nullptr) return 0;
    // An empty slot changes nothing; the caller gets the id of whatever sequence was current
    // before.
    if (m->data.begin == nullptr) return g_SoundSlots.currentSequence;
    SoundSlots& s = g_SoundSlots;
    s.currentSlot = slot;
    s.currentData = m->data;
    if (slideVolume) SlideMusicVolume(0, ticks, volume);
    const int32_t id = start(m->data);
    // A refusal (-1) names no sequence.
    if (id > 0) {
        m->sequenceId = id;
        s.currentSequence = id;
        if (slideVolume) SlideMusicVolume(0, ticks, volume);
    }
    s.currentMusic = m->music;
    return s.currentSequence;
}

// Finds the player that runs the slot's sequence by comparing ids, the main player first, and
// returns its marker word. The result is 0 when neither player has the id, so 0 may mean a marker
// of 0 or a sequence that is no longer there.
int32_t SequenceState(int32_t slot) {
    const MusicSlot* m = Music(slot);
    // Id 0 is ruled out along with 0xFFFF, so a player record whose own id is 0 cannot match.
    if (m == nullptr || m->sequenceId == kNoSequence || m->sequenceId == 0) return 0;
    const SoundDriverGlobals& d = g_SoundDriver;
    if (d.mainPlayer.id == m->sequenceId) return d.mainPlayer.markerWord;
    if (d.secondary != nullptr && d.secondary->id == m->sequenceId) return d.secondary->markerWord;
    return 0;
}

// A whole bank file uploaded in one piece; false (the transfer failed) when it is
// refused or shorter than its header says.
bool UploadWholeBank(const ByteSpan& data, const char* what) {
    BeginBankUpload();
    const auto size = static_cast<uint32_t>(data.end - data.begin);
    // A result other than 0 after the whole span means the upload still wants bytes. None will
    // follow, so the upload is aborted rather than left open.
    if (UploadBankChunk(data.begin, size, 0, true) != 0) {
        LogFormat(LogLevel::Error, "audio", "{}: its {} bytes end before its samples", what, size);
        AbortBankUpload();
        return false;
    }
    return g_SoundTransferStatus.load(std::memory_order_acquire) == 0;
}

// A resident read at start-up into a heap-top buffer; its span, or empty (logged).
ByteSpan ReadResident(const ResidentSoundRead& read, const char* what) {
    // A data folder without the resident sound data plays without it: its read would
    // end the game.
    const Content::ContentStore* store = Content::InstalledContentStore();
    if (store == nullptr || store->FindBySector(static_cast<uint32_t>(read.sector)) == nullptr) {
        LogFormat(LogLevel::Error, "audio", "{}: sector {} is in no file of the data folder; started without it",
                  what, read.sector);
        return {};
    }
    auto* buffer = static_cast<uint8_t*>(Game::GameHeapAllocTop(static_cast<uint32_t>(read.bytes)));
    if (buffer == nullptr) {
        LogFormat(LogLevel::Error, "audio", "{}: the game heap cannot give {} bytes", what, read.bytes);
        return {};
    }
    if (Game::ReadDiscSync(read.sector, read.bytes, buffer) == 0) {
        LogFormat(LogLevel::Error, "audio", "{}: the read of sector {} failed", what, read.sector);
        // No caller gets to see this buffer, so it has to go back here.
        Game::GameHeapFreeTop(buffer);
        return {};
    }
    // The buffer passes to the caller, who gives it back to the heap top after use.
    return {buffer, buffer + read.bytes};
}

}  // namespace

Game::FileLoadSlot* const kSoundReadFailed = &g_FailureMarker;

// ---- effect slots ------------------------------------------------------------------------

int32_t LoadSfxBankSlot(int32_t number, int32_t slot) {
    SfxBankSlot* s = Sfx(slot);
    // An occupied slot is refused and must be freed first, unlike a music slot, which
    // LoadMusicSlot empties by itself.
    if (s == nullptr || s->data.begin != nullptr) return 0;
    if (number < 0 || number >= static_cast<int32_t>(std::size(g_SoundFileTables.sfx))) {
        Hook(kSoundErrorMusicSlot);
        return 0;
    }
    if (Live(s->request)) Hook(kSoundErrorSfxReadPending);
    DropRead(s->request);
    // Locals take the results, so the slot's fields change only after the read is queued.
    ByteSpan buffer;
    SoundReadRequest request = nullptr;
    if (!StartRead(g_SoundFileTables.sfx[number], "sound-effect data", number, request, buffer)) return 0;
    s->request = request;
    s->number = static_cast<uint8_t>(number);
    // Marks the buffer as one FreeSfxBankSlot has to return to the heap.
    s->owned = true;
    s->data = buffer;
    return slot;
}

// Takes the lowest empty slot. That can be slot 3, and SetRoomSfxBank then refuses a room bank
// until the slot is freed.
int32_t LoadSfxBankFreeSlot(int32_t number) {
    for (int32_t slot = 1; slot <= 3; ++slot)
        if (g_SoundSlots.sfx[slot - 1].data.begin == nullptr) return LoadSfxBankSlot(number, slot);
    return 0;
}

int32_t LoadSfxBankSync(int32_t number) {
    // The wait below runs until no effect slot is reading, not just this one.
    const int32_t slot = LoadSfxBankFreeSlot(number);
    if (slot == 0) return 0;
    while (PollSfxBankLoads() == 1) Game::WaitFileLoadFrame();
    // A failed read has freed the buffer, so an empty span is the sign of failure; the combined
    // poll value cannot be relied on for it.
    return g_SoundSlots.sfx[slot - 1].data.begin != nullptr ? slot : 0;
}

int32_t PollSfxBankSlot(int32_t slot) {
    SfxBankSlot* s = Sfx(slot);
    if (s == nullptr) return 0;
    // A failure is reported as -1 once, by the poll that meets it. After that the marker counts as
    // nothing pending.
    if (s->request == kSoundReadFailed) return 0;
    return PollRead(s->request, s->data, s->number);
}

int32_t PollSfxBankLoads() {
    int32_t combined = 0;
    for (int32_t slot = 1; slot <= 3; ++slot) combined = Combine(combined, PollSfxBankSlot(slot));
    return combined;
}

// Only records the number. A bank may be selected while its read still runs, since SfxBankData
// withholds the data until the read has finished.
int32_t SelectSfxBank(int32_t slot) {
    const SfxBankSlot* s = Sfx(slot);
    if (s == nullptr || s->data.begin == nullptr) return 0;
    g_SoundSlots.selectedBank = static_cast<uint32_t>(slot);
    return 1;
}

int32_t FreeSfxBankSlot(int32_t slot) {
    SfxBankSlot* s = Sfx(slot);
    if (s == nullptr || s->data.begin == nullptr) return 0;
    if (g_SoundSlots.selectedBank == static_cast<uint32_t>(slot)) g_SoundSlots.selectedBank = 0;
    // The stop commands go out before the buffer is freed, so effects are told to stop while their
    // data is still there.
    StopSfxCommand(kStopMaskless, 0);
    StopSfxCommand(0, kSfxGroupPrivate);
    // A read still queued would fill the buffer after it went back.
    DropRead(s->request);
    // A room bank is only forgotten here; its bytes belong to whoever passed them to
    // SetRoomSfxBank.
    if (s->owned) FreeBuffer(s->data);
    s->data = {};
    s->number = 0;
    s->owned = false;
    return 1;
}

// Borrows the caller's data for slot 3 without copying it, so the bytes must stay valid until the
// slot is cleared or freed. An occupied slot or an empty span is refused.
int32_t SetRoomSfxBank(const ByteSpan& data) {
    SfxBankSlot& s = g_SoundSlots.sfx[2];
    if (s.data.begin != nullptr || data.begin == nullptr) return 0;
    s.data = data;
    s.owned = false;
    return 1;
}

// Succeeds on an empty slot as well. selectedBank may still be 3 afterwards; SfxBankData then
// answers null because the span is empty.
int32_t ClearRoomSfxBank() {
    StopSfxCommand(kStopMaskless, 0);
    StopSfxCommand(0, kSfxGroupRoom);
    SfxBankSlot& s = g_SoundSlots.sfx[2];
    s.data = {};
    s.owned = false;
    return 1;
}

// The result points into g_SoundSlots, so its contents change when the slot is freed or loaded
// again. A selected bank of 0 gives null.
const ByteSpan* SfxBankData(uint32_t slot) {
    if (slot < 1 || slot > 3) return nullptr;
    const SfxBankSlot& s = g_SoundSlots.sfx[slot - 1];
    // Data still on its way from the disc is not played.
    if (s.data.begin == nullptr || Live(s.request)) return nullptr;
    return &s.data;
}

// ---- instrument banks --------------------------------------------------------------------

void LoadInstrumentBank(int32_t bank) {
    SoundSlots& s = g_SoundSlots;
    if (bank < 0 || bank >= static_cast<int32_t>(std::size(g_SoundFileTables.instrumentBanks))) {
        Hook(kSoundErrorMusicSlot);
        return;
    }
    // Two resident bank numbers are packed into one word. With 0x00050003, banks 3 and 5 are in
    // place, and a request for either returns without a read.
    const uint32_t resident = GetResidentInstrumentBanks();
    if (static_cast<uint32_t>(bank) == (resident & 0xFFFF) || static_cast<uint32_t>(bank) == (resident >> 16)) return;
    if (Live(s.instrumentRequest)) Hook(kSoundErrorInstrumentReadPending);
    // Only one instrument bank can be on its way. The earlier read is cancelled before its buffer
    // is freed, as it would otherwise go on filling returned memory.
    DropRead(s.instrumentRequest);
    if (s.instrumentBuffer.begin != nullptr) Hook(kSoundErrorInstrumentBufferHeld);
    FreeBuffer(s.instrumentBuffer);
    if (!StartRead(g_SoundFileTables.instrumentBanks[bank], "instrument bank", bank, s.instrumentRequest,
                   s.instrumentBuffer))
        return;
    s.instrumentBank = bank;
}

// Looks up the bank a music number needs. Number 0 is accepted here, although LoadMusicSlot
// refuses it.
void LoadInstrumentBankForMusic(int32_t music) {
    if (music < 0 || music >= static_cast<int32_t>(std::size(g_SoundFileTables.musicBank))) {
        Hook(kSoundErrorMusicSlot);
        return;
    }
    LoadInstrumentBank(g_SoundFileTables.musicBank[music]);
}

// Moves the bank one step per call: read, upload, then release. It returns 1 until the upload has
// ended, so a finished read is not yet a finished load, and it has to be called repeatedly to get
// there.
int32_t PollInstrumentBankLoad() {
    SoundSlots& s = g_SoundSlots;
    if (!Live(s.instrumentRequest)) return 0;
    // Shared end for success and failure: the file-load slot and the buffer both go back, since
    // the samples are needed only in sound memory. The slot is released before the request is
    // overwritten.
    auto finish = [&s](int32_t result) {
        Game::ReleaseFileLoadSlot(s.instrumentRequest);
        s.instrumentRequest = result < 0 ? kSoundReadFailed : nullptr;
        FreeBuffer(s.instrumentBuffer);
        s.instrumentBank = 0;
        return result;
    };
    switch (s.instrumentRequest->state) {
    case kReadFinished:
        // Changed before the upload so that the next poll looks at the transfer instead of
        // uploading the bank a second time.
        s.instrumentRequest->state = kTransferRuns;
        // The result is not used here; the next poll takes the outcome from g_SoundTransferStatus.
        UploadWholeBank(s.instrumentBuffer, "instrument bank");
        return 1;
    case kTransferRuns:
        switch (g_SoundTransferStatus.load(std::memory_order_acquire)) {
        case 1: return 1;
        case 0: return finish(0);
        default: return finish(-1);
        }
    case kReadFailed: return finish(-1);
    // Other states count as a read still on its way.
    default: return 1;
    }
}

// Takes a music number, not a bank number. It also returns 0 when no read was started, as with a
// bank that is already resident.
int32_t LoadInstrumentBankSync(int32_t music) {
    LoadInstrumentBankForMusic(music);
    int32_t poll = 0;
    while ((poll = PollInstrumentBankLoad()) == 1) Game::WaitFileLoadFrame();
    return poll;
}

// ---- music slots ---------------------------------------------------------------------------

int32_t LoadMusicSlot(int32_t music, int32_t slot) {
    MusicSlot* m = Music(slot);
    // Number 0 marks an empty slot, so it cannot be loaded as music.
    if (music <= 0 || m == nullptr || music >= static_cast<int32_t>(std::size(g_SoundFileTables.music))) {
        Hook(kSoundErrorMusicSlot);
        return 0;
    }
    // The same music counts as loaded even while its read still runs, so the caller still has to
    // poll the slot.
    if (m->music == music) return slot;
    if (m->data.begin != nullptr) {
        Hook(kSoundErrorMusicSlot);
        // The sequence plays from this buffer, so it is stopped before the buffer goes back.
        StopSlotSequence(slot);
        // Its read goes back before its buffer, which the read would still fill.
        DropRead(m->request);
        FreeBuffer(m->data);
        m->music = 0;
    }
    if (Live(m->request)) Hook(kSoundErrorMusicReadPending);
    // Also clears a failure marker left by an earlier attempt.
    DropRead(m->request);
    if (!StartRead(g_SoundFileTables.music[music], "music", music, m->request, m->data)) return 0;
    m->music = static_cast<uint8_t>(music);
    return slot;
}

// Takes the lowest empty slot without looking for the same music in the others, so one number can
// fill two slots.
int32_t LoadMusicFreeSlot(int32_t music) {
    for (int32_t slot = 1; slot <= 4; ++slot) {
        const MusicSlot& m = g_SoundSlots.music[slot - 1];
        if (m.music == 0 && m.data.begin == nullptr) return LoadMusicSlot(music, slot);
    }
    return 0;
}

int32_t LoadMusicSlotSync(int32_t music, int32_t slot) {
    const int32_t loaded = LoadMusicSlot(music, slot);
    if (loaded == 0) return 0;
    // Polls this slot alone, so a failure arrives as -1 and cannot be covered by another slot's
    // read.
    int32_t poll = 0;
    while ((poll = PollMusicSlotLoad(loaded)) == 1) Game::WaitFileLoadFrame();
    return poll == -1 ? 0 : loaded;
}

int32_t LoadMusicFreeSlotSync(int32_t music) {
    const int32_t loaded = LoadMusicFreeSlot(music);
    if (loaded == 0) return 0;
    while (PollMusicLoads() == 1) Game::WaitFileLoadFrame();
    // The buffer decides, because the wait covered all four slots and their combined value may
    // have hidden a failure.
    return g_SoundSlots.music[loaded - 1].data.begin != nullptr ? loaded : 0;
}

int32_t PollMusicSlotLoad(int32_t slot) {
    MusicSlot* m = Music(slot);
    if (m == nullptr || m->request == kSoundReadFailed) return 0;
    return PollRead(m->request, m->data, m->music);
}

int32_t PollMusicLoads() {
    int32_t combined = 0;
    for (int32_t slot = 1; slot <= 4; ++slot) combined = Combine(combined, PollMusicSlotLoad(slot));
    return combined;
}

// Asks for the volume slide before the start, and again once the start has been accepted.
int32_t PlayMusicSlot(int32_t slot, int32_t volume, int32_t ticks) {
    return StartMusic(slot, [](const ByteSpan& data) { return StartSequenceCommand(data); }, true, volume, ticks);
}

int32_t StartMusicSlotLayer(int32_t slot) {
    return StartMusic(slot, [](const ByteSpan& data) { return QueueSequence(data); }, false, 0, 0);
}

// The slide values go into the start command itself, so StartMusic sends no separate slide.
int32_t StartMusicSlotFaded(int32_t slot, int32_t volume, int32_t ticks) {
    return StartMusic(
        slot, [volume, ticks](const ByteSpan& data) { return StartSequenceFaded(data, ticks, volume); }, false, 0, 0);
}

int32_t StopMusicSlot(int32_t slot) {
    // Slot 0 stands for all music. The slots lose their sequence ids but keep their loaded data,
    // so they can be started again without a read.
    if (slot == 0) {
        SoundStopAllMusic();
        ClearCurrent();
        for (MusicSlot& m : g_SoundSlots.music) m.sequenceId = kNoSequence;
        return 1;
    }
    if (Music(slot) == nullptr) return 0;
    StopSlotSequence(slot);
    return 1;
}

int32_t FreeMusicSlot(int32_t slot) {
    // Comes before the slot test, so slot 0 stops all music here and then returns 0 with nothing
    // freed.
    StopMusicSlot(slot);
    MusicSlot* m = Music(slot);
    if (m == nullptr || m->data.begin == nullptr) return 0;
    DropRead(m->request);
    FreeBuffer(m->data);
    m->music = 0;
    return 1;
}

// Does more than stop: the slot's data is freed too, so the music must be loaded again before it
// can play.
int32_t StopCurrentMusic() {
    const int32_t current = g_SoundSlots.currentSlot;
    return current != 0 ? FreeMusicSlot(current) : 0;
}

int32_t GetCurrentMusicSlot() { return g_SoundSlots.currentSlot; }

int32_t GetCurrentMusicId() {
    const MusicSlot* m = Music(g_SoundSlots.currentSlot);
    return m != nullptr ? m->music : 0;
}

int32_t SetMusicSlotVolume(int32_t slot, int32_t volume, int32_t ticks) {
    // Only the current slot can be changed; a request for another slot is ignored and returns 0.
    if (slot == 0 || slot != g_SoundSlots.currentSlot) return 0;
    SlideMusicVolume(g_SoundSlots.currentSequence, ticks, volume);
    return 1;
}

int32_t SetMusicSlotParam209(int32_t slot, int32_t value, int32_t ticks) {
    if (slot == 0 || slot != g_SoundSlots.currentSlot) return 0;
    // Unlike the volume slide, this takes no sequence id; the slot number serves only as a check.
    SlideTempoScale(ticks, value);
    return 1;
}

int32_t SetMusicSlotParam213(int32_t slot, int32_t value, int32_t ticks) {
    if (slot == 0 || slot != g_SoundSlots.currentSlot) return 0;
    SlidePitchScale(ticks, value);
    return 1;
}

int32_t GetMusicSlotSequenceState(int32_t slot) { return SequenceState(slot); }
int32_t GetMusicSlotSequenceState2(int32_t slot) { return SequenceState(slot); }

int32_t FreeSoundDataSlot(int32_t index) {
    ByteSpan* slot = SoundDataSlot(index);
    if (slot == nullptr) return 0;
    // Copied first, because the slot is emptied before the heap call that still needs the address.
    const ByteSpan data = *slot;
    SoundDataCommand226();
    // The stream bound from slot 3 lets go of the data before it goes back to the heap.
    if (index == 3 && g_RoomStreamBinding.data == data.begin) StopRoomStream();
    *slot = {};
    Game::GameHeapFreeTop(const_cast<uint8_t*>(data.begin));
    return 1;
}

// ---- start-up and reset ------------------------------------------------------------------

void InitSoundSystem() {
    StartSoundTick();
    SetXaMixAttenuation(127);
    // Each bank is read, uploaded and freed before the next, so only one of these buffers is held
    // at a time. A missing bank is skipped and start-up goes on.
    for (const ResidentSoundRead& read : kResidentWaveBanks) {
        const ByteSpan bank = ReadResident(read, "resident wave bank");
        if (bank.begin == nullptr) continue;
        UploadWholeBank(bank, "resident wave bank");
        Game::GameHeapFreeTop(const_cast<uint8_t*>(bank.begin));
    }
    const ByteSpan samples = ReadResident(kResidentEffectSamples, "resident effect samples");
    if (samples.begin != nullptr) {
        UploadWholeBank(samples, "resident effect samples");
        Game::GameHeapFreeTop(const_cast<uint8_t*>(samples.begin));
    }
    const ByteSpan table = ReadResident(kSystemEffectTable, "system effect table");
    if (table.begin != nullptr) {
        RegisterSystemSfxTable(table.begin, static_cast<size_t>(table.end - table.begin));
        // The table's buffer lasts only until the registration returns.
        Game::GameHeapFreeTop(const_cast<uint8_t*>(table.begin));
    }
    ResetSfxVoiceRotation();
}

// Buffers are not freed and reads are not cancelled here, so this fits only where the heap is
// rebuilt as well. FreeMusicSlot and FreeSfxBankSlot are for use during play. The file tables
// survive.
void ResetSoundSlots() {
    ResetRoomStream();
    g_SoundSlots = SlotsAtStart();
    ResetSfxVoiceRotation();
}

void ResetSoundSlotsState() {
    ResetSoundSlots();
    // With the tables zeroed, loads are refused until they are filled again.
    g_SoundFileTables = SoundFileTables{};
}

void ResetSoundState() {
    ResetAudioState();
    ResetSoundSlotsState();
}


}  // namespace OV::Audio
