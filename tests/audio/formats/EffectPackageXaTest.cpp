#include "audio/formats/EffectPackage.h"
#include "audio/formats/XaTrack.h"

#include "AudioFormatFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace OV::Audio {
namespace {

namespace fs = std::filesystem;
using namespace OV::Test;

Bytes Block(uint16_t size, uint16_t type, uint8_t fill = 0xAB) {
    Bytes block(std::max<size_t>(size, 4), fill);
    PutU16(block, 0, size);
    PutU16(block, 2, type);
    return block;
}

Bytes Package(std::initializer_list<Bytes> blocks) {
    Bytes package;
    for (const Bytes& block : blocks) Append(package, block);
    return package;
}

TEST(EffectPackage, FindsStreamBlocksInOrder) {
    const Bytes package = Package({Block(20, 13, 1), Block(10, 5), Block(4, 13), Block(24, 13, 2), Block(4, 0)});
    auto blocks = WalkEffectPackage(View(package));
    ASSERT_TRUE(blocks) << blocks.ErrorText();
    ASSERT_EQ(blocks->size(), 3u);
    EXPECT_EQ((*blocks)[0].payloadOffset, 4u);
    EXPECT_EQ((*blocks)[0].payload.size(), 16u);
    EXPECT_EQ((*blocks)[0].payload.data(), package.data() + 4);
    EXPECT_EQ((*blocks)[1].payloadOffset, 34u);
    EXPECT_EQ((*blocks)[1].payload.size(), 0u);  // stream validation rejects it later
    EXPECT_EQ((*blocks)[2].payloadOffset, 38u);
    EXPECT_EQ((*blocks)[2].payload.size(), 20u);
    EXPECT_EQ((*blocks)[2].payload[0], 2);
}

TEST(EffectPackage, TerminatorsAndErrors) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;  // nullptr: no blocks, no error
    };
    const char* noEnd = "effect package has no terminator";
    const char* outside = "effect block extends outside package";
    const Case cases[] = {
        {"terminator only", Block(4, 0), nullptr},
        {"zero header", Bytes(4, 0), nullptr},
        {"terminator size unread", Block(0xFFFF, 0), nullptr},
        {"empty", {}, noEnd},
        {"3 bytes", Bytes(3, 0), noEnd},
        {"last block ends at the end", Package({Block(8, 5)}), noEnd},
        {"3 trailing bytes", Package({Block(8, 5), Bytes(3, 0)}), noEnd},
        {"size 3", Package({Block(3, 13), Block(4, 0)}), outside},
        {"size 0, type 5", Package({Block(0, 5), Block(4, 0)}), outside},
        {"size beyond end", Package({Block(8, 13), Block(4, 0)}), nullptr},
        {"size larger than left", Package({Block(8, 5), Block(4, 0)}), nullptr},
    };
    for (const Case& c : cases) {
        Bytes bytes = c.bytes;
        if (std::string(c.name) == "size beyond end" || std::string(c.name) == "size larger than left") {
            PutU16(bytes, 0, static_cast<uint16_t>(bytes.size() + 1));
            auto blocks = WalkEffectPackage(View(bytes));
            ASSERT_FALSE(blocks) << c.name;
            EXPECT_EQ(blocks.ErrorText(), outside) << c.name;
            continue;
        }
        auto blocks = WalkEffectPackage(View(bytes));
        if (!c.error) {
            ASSERT_TRUE(blocks) << c.name << ": " << blocks.ErrorText();
            EXPECT_TRUE(blocks->empty()) << c.name;
        } else {
            ASSERT_FALSE(blocks) << c.name;
            EXPECT_EQ(blocks.ErrorText(), c.error) << c.name;
        }
    }
}

constexpr uint8_t kAudioSubmode = 0x64;  // audio, form 2, real-time

Bytes Track(std::initializer_list<Bytes> sectors) {
    Bytes track;
    for (const Bytes& sector : sectors) Append(track, sector);
    return track;
}

TEST(XaTrack, PlaybackPeriods) {
    struct Case {
        uint8_t coding;
        uint32_t period;
    };
    const Case cases[] = {{0x00, 8}, {0x04, 16}, {0x01, 4}, {0x05, 8}, {0x10, 4}, {0x14, 8}, {0x11, 2}, {0x15, 4},
                          {0x40, 8}};
    for (const Case& c : cases) EXPECT_EQ(XaPlaybackPeriod(c.coding), c.period) << int(c.coding);
}

TEST(XaTrack, KeepsNewAudioSectorsOfTheSelectedChannel) {
    // Four-bit stereo at 37,800 Hz: a new sector every 4; the others repeat its audio.
    Bytes track;
    for (int i = 0; i < 8; ++i) Append(track, XaSector(1, 0, kAudioSubmode, 0x01, static_cast<uint8_t>(i < 4 ? 1 : 2)));
    auto kept = ValidateXaTrack(View(track));
    ASSERT_TRUE(kept) << kept.ErrorText();
    ASSERT_EQ(kept->size(), 2u * 2352);
    EXPECT_TRUE(std::equal(kept->begin(), kept->begin() + 2352, track.begin()));
    EXPECT_TRUE(std::equal(kept->begin() + 2352, kept->end(), track.begin() + 4 * 2352));

    // Sectors of other files or channels and data sectors are skipped without moving the schedule.
    const Bytes mixed = Track({XaSector(1, 0, kAudioSubmode, 0x11, 1), XaSector(1, 1, kAudioSubmode, 0x11, 9),
                               XaSector(1, 0, kAudioSubmode, 0x11, 2), XaSector(2, 0, kAudioSubmode, 0x11, 9),
                               XaSector(1, 0, 0x08, 0x11, 9), XaSector(1, 0, kAudioSubmode, 0x11, 3)});
    // Period 2: kept 0, 2 (after a skipped sector at 1), then next = 4, and 4 is a data
    // sector, so sector 5 arrives late.
    auto late = ValidateXaTrack(View(mixed));
    ASSERT_FALSE(late);
    EXPECT_EQ(late.ErrorText(), "XA selected channel has an unsupported timing gap");
    const Bytes onTime = Track({XaSector(1, 0, kAudioSubmode, 0x51, 1), XaSector(1, 1, kAudioSubmode, 0x11, 9),
                                XaSector(1, 0, kAudioSubmode, 0x51, 2), XaSector(2, 0, 0x64, 0x00, 9)});
    kept = ValidateXaTrack(View(onTime));
    ASSERT_TRUE(kept) << kept.ErrorText();  // coding 0x51: eight-bit stereo with emphasis
    EXPECT_EQ(kept->size(), 2u * 2352);
}

TEST(XaTrack, Errors) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;
    };
    const Bytes a = XaSector(1, 0, kAudioSubmode, 0x11, 1);
    const Bytes& b = a;  // the redundant copy of a period of 2
    Bytes mode1 = XaSector(3, 3, 0, 0, 0);
    mode1[15] = 1;
    Bytes splitSubheader = XaSector(3, 3, 0, 0, 0);
    splitSubheader[22] ^= 1;
    Bytes differentCopy = a;
    differentCopy[24 + 2303] ^= 1;
    const Case cases[] = {
        {"empty", {}, "XA source is not a whole number of raw sectors"},
        {"partial sector", Bytes(2353, 0), "XA source is not a whole number of raw sectors"},
        {"mode 1 anywhere", Track({a, b, mode1, XaSector(1, 0, kAudioSubmode, 0x11, 3)}),
         "XA mode or duplicated subheader is invalid"},
        {"subheader copies differ", Track({a, b, splitSubheader}), "XA mode or duplicated subheader is invalid"},
        {"coding 0x02", Track({XaSector(1, 0, kAudioSubmode, 0x02, 1)}), "XA coding is invalid or changes within the track"},
        {"coding 0x80", Track({XaSector(1, 0, kAudioSubmode, 0x80, 1)}), "XA coding is invalid or changes within the track"},
        {"coding changes", Track({a, b, XaSector(1, 0, kAudioSubmode, 0x15, 1)}),
         "XA coding is invalid or changes within the track"},
        {"copy with another coding", Track({XaSector(1, 0, kAudioSubmode, 0x15, 1), differentCopy}),
         "XA coding is invalid or changes within the track"},
        {"redundant audio differs",
         Track({XaSector(1, 0, kAudioSubmode, 0x01, 1), XaSector(1, 0, kAudioSubmode, 0x01, 2)}),
         "XA redundant sector contains different audio"},
        {"last audio byte differs", Track({a, differentCopy}), "XA redundant sector contains different audio"},
        {"first channel-0 sector second", Track({XaSector(1, 1, kAudioSubmode, 0x11, 1), a, b}),
         "XA selected channel has an unsupported timing gap"},
        {"no selected sector", Track({XaSector(1, 1, kAudioSubmode, 0x11, 1)}),
         "XA track is empty or ends inside a playback period"},
        {"ends inside a period",
         Track({XaSector(1, 0, kAudioSubmode, 0x01, 1), XaSector(1, 0, kAudioSubmode, 0x01, 1),
                XaSector(1, 0, kAudioSubmode, 0x01, 1)}),
         "XA track is empty or ends inside a playback period"},
    };
    for (const Case& c : cases) {
        auto kept = ValidateXaTrack(View(c.bytes));
        ASSERT_FALSE(kept) << c.name;
        EXPECT_EQ(kept.ErrorText(), c.error) << c.name;
    }
    // Six sectors of a period-4 track end inside the second period.
    Bytes six;
    for (int i = 0; i < 6; ++i) Append(six, XaSector(1, 0, kAudioSubmode, 0x01, static_cast<uint8_t>(i < 4 ? 1 : 2)));
    auto kept = ValidateXaTrack(View(six));
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.ErrorText(), "XA track is empty or ends inside a playback period");
}

TEST(XaTrack, FlacPathStaysInsideTheXaFolder) {
    const fs::path xa = fs::path("data") / "audio" / "streams" / "xa";
    EXPECT_EQ(XaFlacPath("data", "XA/MUSIC01.XA"), xa / "XA" / "MUSIC01.XA.flac");
    EXPECT_EQ(XaFlacPath("data", "TRACK.XA"), xa / "TRACK.XA.flac");
    EXPECT_EQ(XaFlacPath("data", "/etc/passwd"), xa / "etc" / "passwd.flac");
    EXPECT_EQ(XaFlacPath("data", "../../x.XA"), xa / "x.XA.flac");
    EXPECT_EQ(XaFlacPath("data", "A/./B\\C.XA"), xa / "A" / "B" / "C.XA.flac");
}

}  // namespace
}  // namespace OV::Audio
