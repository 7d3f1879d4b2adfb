#pragma once
// The boot executable's image: the whole executable as loaded, copied in at start-up
// by module data. It is also the sample data that the sound driver's LFO tables
// point into.

#include "content/ModuleData.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::Game {

inline constexpr const char* kBootExecutablePath = "SLUS_077.13";

// The boot executable as loaded at console address 0x80010000: the file after its
// 2,048-byte header.
inline constexpr uint32_t kMainExecutableLoadAddress = 0x80010000;
inline constexpr uint32_t kMainExecutableHeaderSize = 0x800;
inline constexpr size_t kMainExecutableImageSize = 335872;
extern uint8_t MainExecutableImage[kMainExecutableImageSize];

// The battle module's data area as loaded: from the first byte of it that any table
// locates (+0x7F984, console 0x800E8184, the first target-category table; every
// function of the module lies below it) to the end of the module's address space at
// 0x800F9800, where the effect plug-ins load: 0x91000 - 0x7F984 = 71,292 bytes. The
// module's file ends where its initialised data does; the rest stays zero. Data
// pointers of the battle module's tables (the balloon shapes, the action-group
// lists) resolve into it.
inline constexpr const char* kBattleModulePath = "BATTLE/BATTLE.PRG";
inline constexpr uint32_t kBattleModuleLoadAddress = 0x80068800;
inline constexpr uint32_t kBattleDataOffset = 0x7F984;
inline constexpr uint32_t kBattleDataAddress = kBattleModuleLoadAddress + kBattleDataOffset;
inline constexpr size_t kBattleDataSize = 0x91000 - kBattleDataOffset;
extern uint8_t BattleDataImage[kBattleDataSize];

// The bytes of the battle data image from p to its end; empty when p is not in it.
std::span<const uint8_t> BattleDataFrom(const void* p);

// The owner of the LFO waveform data: the whole boot image, as 16-bit words. An LFO
// table names it as its owner; it is not one of the console addresses.
extern const Content::ConsoleAddressRecord LfoSampleOwner;

// This folder's module data: the boot image, the battle data image and the tables of
// data pointers into the images.
Content::ModuleDataSection BootModuleData();

// Zeroes the images (part of ResetBootState).
void ClearBootImage();

}  // namespace OV::Game
