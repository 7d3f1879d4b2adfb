#pragma once
// The entry point of one libFuzzer target:
//     OV_FUZZ_TARGET(data, size) { ...call the reader... }
// The logger is quietened before the first input.

#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace OV::Fuzz {

void RunTargetSetUp();

// Opens a disc image by path and reads every file its directories list.
void ReadWholeDisc(const std::filesystem::path& path);

}  // namespace OV::Fuzz

#define OV_FUZZ_TARGET(data, size)                                                         \
    static void FuzzOneInput(const uint8_t* data, size_t size);                            \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                                   \
        OV::Fuzz::RunTargetSetUp();                                                        \
        return 0;                                                                          \
    }                                                                                      \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {              \
        FuzzOneInput(data, size);                                                          \
        return 0;                                                                          \
    }                                                                                      \
    static void FuzzOneInput(const uint8_t* data, size_t size)
