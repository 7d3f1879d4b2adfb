// bank.json of one converted wave bank.
#include "audio/formats/BankFiles.h"
#include "fuzz/FuzzTarget.h"

#include <filesystem>

// Each input overwrites bank.json in the directory of bank 7, created once on the first run, and
// is loaded from there; WriteInput gets the path relative to the temp folder.
OV_FUZZ_TARGET(data, size) {
    static const std::filesystem::path root = [] {
        const std::filesystem::path folder = OV::Fuzz::FreshFolder("banks");
        std::filesystem::create_directories(OV::Audio::BankDirectory(folder, 7));
        return folder;
    }();
    const std::filesystem::path file = OV::Audio::BankDirectory(root, 7) / "bank.json";
    OV::Fuzz::WriteInput(std::filesystem::relative(file, OV::Fuzz::TempFolder()).string(), std::span(data, size));
    (void)OV::Audio::LoadBankJson(root, 7);
}
