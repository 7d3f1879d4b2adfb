#include "audio/MovieSound.h"

#include "audio/NativeMixOutput.h"

#include <algorithm>
#include <climits>

namespace OV::Audio {

namespace {

class MixStream final : public Render::MovieSoundStream {
public:
    explicit MixStream(AudioSourceStream* stream) : stream_(stream) {}
    ~MixStream() override { DestroyAudioStreamIfAny(stream_); }
    MixStream(const MixStream&) = delete;
    MixStream& operator=(const MixStream&) = delete;

private:
    AudioSourceStream* stream_;
};

class MixSoundOutput final : public Render::MovieSoundOutput {
public:
    bool HasDevice() const override {
        const NativeMixOutput* output = GetNativeMixOutput();
        return output != nullptr && output->IsOpen();
    }

    std::unique_ptr<Render::MovieSoundStream> Play(int32_t sampleRate, int32_t channels,
                                                   std::span<const int16_t> samples) override {
        NativeMixOutput* output = GetNativeMixOutput();
        AudioSourceStream* stream = output ? output->CreateSourceStream(sampleRate, channels) : nullptr;
        if (!stream) return nullptr;
        auto owned = std::make_unique<MixStream>(stream);
        // Put takes an int byte count: large soundtracks go in pieces of whole frames.
        const size_t frameSamples = size_t(std::max(channels, 1));
        const size_t piece = (size_t(INT_MAX / 2) / frameSamples) * frameSamples / 2;
        for (size_t done = 0; done < samples.size();) {
            const size_t n = std::min(piece, samples.size() - done);
            if (!stream->Put(samples.data() + done, int(n * sizeof(int16_t)))) break;
            done += n;
        }
        stream->Flush();
        return owned;
    }
};

}  // namespace

Render::MovieSoundOutput& NativeMovieSoundOutput() {
    static MixSoundOutput output;
    return output;
}

}  // namespace OV::Audio
