#pragma once
// The boot executable's image: the whole executable as loaded, copied in at start-up
// by module data. It is also the sample data that the sound driver's LFO tables
// point into.

#include "content/ModuleData.h"

#include <cstddef>
#include <cstdint>

namespace OV::Game {

inline constexpr const char* kBootExecutablePath = "SLUS_077.13";

// The boot executable as loaded at console address 0x80010000: the file after its
// 2,048-byte header.
inline constexpr uint32_t kMainExecutableLoadAddress = 0x80010000;
inline constexpr uint32_t kMainExecutableHeaderSize = 0x800;
inline constexpr size_t kMainExecutableImageSize = 335872;
extern uint8_t MainExecutableImage[kMainExecutableImageSize];

// The owner of the LFO waveform data: the whole boot image, as 16-bit words. An LFO
// table names it as its owner; it is not one of the console addresses.
extern const Content::ConsoleAddressRecord LfoSampleOwner;

// This folder's module data: the boot image.
Content::ModuleDataSection BootModuleData();

// Zeroes the boot image (part of ResetBootState).
void ClearBootImage();

}  // namespace OV::Game
