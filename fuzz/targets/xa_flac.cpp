// A converted XA track (audio/streams/xa/<path>.flac) as the game starts it: the input is
// the FLAC file of the data folder's VOICE.XA, played from a sector the input picks
// through a silent audio device for a few callbacks, then stopped.
#include "audio/NativeMixOutput.h"
#include "audio/XaPlayback.h"
#include "audio/formats/XaTrack.h"
#include "content/ContentStore.h"
#include "fuzz/FuzzTarget.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The data folder (a manifest of one XA file at sector 1000) and an open output.
OV::Audio::NativeMixOutput& Output() {
    static std::unique_ptr<OV::Audio::NativeMixOutput> output = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_AUDIO) != 0) std::abort();
        const fs::path data = OV::Fuzz::TempFolder() / "data";
        fs::create_directories(data);
        std::ofstream(data / "files.tsv") << "lba\tsize\tform\tpath\n1000\t204800\traw\tSOUND/VOICE.XA\n";
        if (!OV::Content::LoadContentStore(data)) std::abort();
        auto opened = std::make_unique<OV::Audio::NativeMixOutput>(false);
        if (!opened->Open()) std::abort();
        opened->SetDevicePaused(true);
        return opened;
    }();
    return *output;
}

}  // namespace

OV_FUZZ_TARGET(data, size) {
    OV::Audio::NativeMixOutput& output = Output();
    const fs::path flac = OV::Audio::XaFlacPath(OV::Fuzz::TempFolder() / "data", "SOUND/VOICE.XA");
    fs::create_directories(flac.parent_path());
    std::ofstream(flac, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // The sector from the file's last byte (its first bytes are the FLAC signature).
    const int64_t sector = 1000 + (size > 0 ? data[size - 1] % 80 : 0);
    if (OV::Audio::StartXaPlayback(sector, 0x4000)) {
        std::vector<float> out(2 * 512);
        for (int i = 0; i < 4; ++i) output.RenderCallback(reinterpret_cast<uint8_t*>(out.data()), int(out.size() * sizeof(float)));
    }
    OV::Audio::StopXaPlayback();
}
