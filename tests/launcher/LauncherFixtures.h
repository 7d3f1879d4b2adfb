#pragma once
// A small disc for the launcher's tests: the boot executable, a data file, an
// interleaved movie and an interleaved XA track in an ISO 9660 tree padded with
// sectors, as raw Mode 2 sectors; what a successful OV.Extract run leaves behind it;
// and scripts that stand in for OV.Extract and FFmpeg.

#include "content/ChdWriter.h"
#include "content/Disc.h"
#include "content/DiscFixtures.h"
#include "launcher/LauncherSeams.h"
#include "launcher/Verify.h"
#include "support/TempDir.h"

#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace OV::Test {

// The raw image; `variant` changes one byte of padding, so another disc of the same size.
inline std::string MakeLauncherDiscBin(uint32_t sectors = 1400, int variant = 0) {
    IsoImage iso(sectors);
    constexpr uint16_t kInterleaved = 0x4000;
    const uint32_t data = iso.WriteDirectory(19, 18, {{"ROOM.BIN;1", 23, 3000}});
    const uint32_t root = iso.WriteDirectory(18, 18,
                                             {{"DATA", 19, data, true},
                                              {"MOVIE.STR;1", 25, 4096, false, kInterleaved},
                                              {"SLUS_077.13;1", 20, 5000},
                                              {"VOICE.XA;1", 27, 2048, false, kInterleaved}});
    iso.WritePvd("OVLAUNCHER", 18, root);
    iso.WriteFileData(20, RandomBytes(5000, 1));
    iso.WriteFileData(23, RandomBytes(3000, 2));
    iso.WriteFileData(25, RandomBytes(4096, 3));
    iso.WriteFileData(27, RandomBytes(2048, 4));
    for (uint32_t s = 28; s < sectors; ++s) iso.Sector(s)[0] = static_cast<uint8_t>(s);
    if (variant != 0) iso.Sector(sectors - 1)[100] ^= static_cast<uint8_t>(variant);
    return WrapIsoSectors(iso.Iso(), false);
}

inline std::string HashOf(const std::string& bytes) {
    size_t at = 0;
    auto digest = Launcher::HashChunksSha256(
        [&](std::span<uint8_t> span) -> Core::Result<size_t> {
            const size_t n = std::min(span.size(), bytes.size() - at);
            std::memcpy(span.data(), bytes.data() + at, n);
            at += n;
            return n;
        },
        bytes.size(), {});
    return *digest;
}

// Makes the launcher accept exactly these bytes as the supported dump.
inline void AcceptAsSupportedDump(const std::string& bin) {
    Launcher::g_LauncherSeams.supportedDump = Launcher::SupportedDump{bin.size(), HashOf(bin), std::string(40, 'A')};
}

// What `OV.Extract extract` and `OV.Extract audio` leave in a data folder for this disc.
inline void WriteExtraction(const std::filesystem::path& image, const std::filesystem::path& folder,
                            bool withBank = true) {
    auto disc = Content::Disc::Open(image);
    std::string manifest = "sector\tsize\tform\tpath\n";
    for (const Content::DiscEntry& entry : (*disc)->Entries()) {
        if (entry.directory) continue;
        std::string form = "raw";
        if (entry.stream) form = entry.path.ends_with(".STR") ? "mkv" : "stream";
        manifest += fmt::format("{}\t{}\t{}\t{}\n", entry.sector, entry.size, form, entry.path);
        if (form == "raw") {
            const auto bytes = (*disc)->ReadFile(entry);
            WriteFile(folder / "disc" / entry.path, std::string(bytes->begin(), bytes->end()));
        }
        if (form == "mkv") WriteFile(folder / "disc" / (entry.path + ".mkv"), "matroska");
    }
    WriteFile(folder / "files.tsv", manifest);
    WriteFile(folder / "audio" / "streams" / "index.json", "{}\n");
    if (withBank) WriteFile(folder / "audio" / "banks" / "0" / "bank.json", "{}\n");
}

inline void WriteScript(const std::filesystem::path& path, const std::string& text) {
    WriteFile(path, "#!/bin/sh\n" + text);
    ::chmod(path.c_str(), 0755);
}

// An FFmpeg that answers -version and lists an AV1 encoder.
inline void WriteFakeFfmpeg(const std::filesystem::path& path) {
    WriteScript(path,
                "case \"$*\" in\n"
                "  *-encoders*) echo ' V....D libsvtav1            SVT-AV1 encoder (codec av1)' ;;\n"
                "  *) echo 'ffmpeg version fake' ;;\n"
                "esac\n");
}

// An OV.Extract whose extract run copies a finished extraction from `template` and whose
// audio run adds the bank; `extra` runs first with the arguments as $1...
inline void WriteFakeExtract(const std::filesystem::path& path, const std::filesystem::path& templateFolder,
                             const std::string& extra = "") {
    WriteScript(path, "echo \"fake OV.Extract $1\"\n" + extra +
                          "case \"$1\" in\n"
                          "  extract) cp -R '" + templateFolder.string() + "/.' \"$3\" ;;\n"
                          "  audio) mkdir -p \"$3/audio/banks/0\" && echo '{}' > \"$3/audio/banks/0/bank.json\" ;;\n"
                          "esac\n");
}

}  // namespace OV::Test
