#pragma once
// The one entry point of game code into the sound driver: SendSoundCommand takes a
// command number and the argument words stored beforehand in g_SoundCommandArgs,
// copies them into the driver's block and calls the command's handler, with the sound
// tick held off for the length of the command.
//
// Sequence and sound-data arguments: a0 holds a reference to a ByteSpan that names the
// data and its extent (SpanReference); the caller keeps the span alive while the
// command runs (the driver keeps the data, never the span).

#include "audio/driver/DriverRecords.h"
#include "content/ModuleData.h"

#include <cstddef>
#include <cstdint>

namespace OV::Audio {

struct SoundCommandArgs {
    uint64_t a0;  // a data reference or a plain number
    int32_t a1, a2, a3, a4;
    int32_t a5;  // written by the driver (layer switch position)
};
static_assert(sizeof(SoundCommandArgs) == 32);
static_assert(offsetof(SoundCommandArgs, a1) == 8 && offsetof(SoundCommandArgs, a5) == 24);

struct SoundCommandBlock {
    uint64_t a0;
    int32_t a1, a2, a3, a4, a5;
};
static_assert(sizeof(SoundCommandBlock) == 32);
static_assert(offsetof(SoundCommandBlock, a1) == 8 && offsetof(SoundCommandBlock, a5) == 24);

struct SoundCommandTable;
using SoundCommandHandler = void (*)(SoundCommandBlock& block, SoundCommandTable& table);

struct SoundCommandTable {
    SoundCommandHandler handlers[256];
};

extern SoundCommandArgs g_SoundCommandArgs;
extern SoundCommandBlock g_SoundCommandBlock;
extern SoundCommandTable g_SoundCommandTable;
// The boot executable's command table (+0x209E0, 256 handlers) as translated: a
// command whose disc entry names a known handler takes it over the built table's.
extern SoundCommandHandler g_SoundCommandDiscHandlers[256];
// The second sequence of command 22 (a0 has room for one reference only).
extern ByteSpan g_SoundCommandSecondSequence;
// The root-counter event of the sound tick, -1 while none is open.
extern int32_t g_SoundTickEvent;

// The reference a0 carries for a span, valid for the next command only. Only references
// handed out here are followed: a0 from a script or module data (a console address, a
// number) names no span.
uint64_t SpanReference(const ByteSpan& span);
// The span a0 refers to; an empty one (logged unless a0 is 0) for anything else.
ByteSpan SpanArgument(uint64_t a0);

// 0 when the data holds at least a sequence header and starts with "QUAV".
int32_t CheckQuavHeader(ByteSpan data);

int32_t SendSoundCommand(uint8_t command);
// Starts the sequence queued by command 20 as command 16 starts one (the layer switch
// state cleared, its reverb preset, the held layer resumed when it has the same id).
bool StartQueuedSequence(ByteSpan sequence);

void EmptySoundCommand(SoundCommandBlock& block, SoundCommandTable& table);
// Fills the table with the driver's handlers at their command numbers; every other
// number gets the empty handler.
void InitSoundCommandTable();
// Puts the translated disc entries over the built table (after module data).
void BindDiscSoundCommands();
// Handler of the main player's position (beat << 16 | tick into a5 of the arguments).
void SoundPositionCommand(SoundCommandBlock& block, SoundCommandTable& table);

// Back to the start-up form: a filled table, zeroed arguments, no tick event.
void ResetSoundCommandState();

// Console addresses of the handlers the boot executable's table reaches by address.
Content::ModuleDataSection SoundCommandModuleData();

}  // namespace OV::Audio
