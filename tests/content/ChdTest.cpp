// The CHD reader on CHDs written by the test writer: the cdzs and cdzl codecs,
// copies of hunks, stripped ECC, and map entries that must be refused.
#include "content/ChdWriter.h"
#include "content/DiscFixtures.h"

#include "content/Chd.h"
#include "content/Disc.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace OV::Content;
using OV::Test::TempDir;
using OV::Test::WriteFile;

namespace {

// A small volume whose files repeat so that some hunks are copies of others.
std::string TestBin() {
    OV::Test::IsoImage iso(64);
    iso.WritePvd("CHDTEST", 18, 2048);
    iso.WriteDirectory(18, 18, {{"A.BIN;1", 20, 16 * 2048}, {"B.BIN;1", 40, 16 * 2048}});
    for (uint32_t s = 0; s < 16; ++s) {
        const std::string fill(2048, static_cast<char>('a' + s));
        iso.WriteFileData(20 + s, fill);
        iso.WriteFileData(40 + s, fill);
    }
    return OV::Test::WrapIsoSectors(iso.Iso(), false);
}

}  // namespace

TEST(ChdReader, CodecsCopiesAndStrippedEcc) {
    TempDir dir;
    const std::string bin = TestBin();
    for (const char* codec : {"cdzs", "cdzl"}) {
        for (uint32_t framesPerHunk : {4u, 8u, 27u}) {
            SCOPED_TRACE(::testing::Message() << codec << " " << framesPerHunk);
            OV::Test::ChdWriterOptions options;
            options.codec = codec;
            options.framesPerHunk = framesPerHunk;
            WriteFile(dir / "t.chd", OV::Test::WriteChd(bin, options));
            auto disc = Disc::Open(dir / "t.chd");
            ASSERT_TRUE(disc) << disc.ErrorText();
            DiscImage& image = (*disc)->Image();
            ASSERT_EQ(image.sectorCount, bin.size() / 2352);
            std::vector<uint8_t> sector(2352);
            for (uint32_t s = 0; s < image.sectorCount; ++s) {
                ASSERT_TRUE(image.ReadSectors(s, 1, sector)) << s;
                ASSERT_EQ(0, std::memcmp(sector.data(), bin.data() + size_t{s} * 2352, 2352)) << s;
            }
            EXPECT_EQ((*disc)->ReadFileByPath("B.BIN").Value(), (*disc)->ReadFileByPath("A.BIN").Value());
        }
    }
}

TEST(ChdReader, ReadsWithinOneHunkDecodeItOnce) {
    TempDir dir;
    WriteFile(dir / "t.chd", OV::Test::WriteChd(TestBin()));
    auto disc = Disc::Open(dir / "t.chd");
    ASSERT_TRUE(disc) << disc.ErrorText();
    DiscImage& image = (*disc)->Image();
    std::vector<uint8_t> sector(2352);
    ASSERT_TRUE(image.ReadSectors(40, 1, sector));
    const uint64_t before = image.chd->HunksDecoded();
    ASSERT_TRUE(image.ReadSectors(41, 1, sector));
    ASSERT_TRUE(image.ReadSectors(47, 1, sector));
    EXPECT_EQ(image.chd->HunksDecoded(), before);
    ASSERT_TRUE(image.ReadSectors(48, 1, sector));
    EXPECT_EQ(image.chd->HunksDecoded(), before + 1);
}

TEST(ChdReader, RefusesBadMapEntriesAndTracks) {
    TempDir dir;
    const std::string bin = TestBin();
    const auto path = dir / "t.chd";
    const std::string open = "cannot open CHD " + path.string() + ": ";
    struct Case {
        OV::Test::ChdWriterOptions options;
        std::string openError;
        std::string readError;  // of reading sector 0
    };
    auto with = [](auto change) {
        OV::Test::ChdWriterOptions options;
        change(options);
        return options;
    };
    const Case cases[] = {
        {with([](auto& o) { o.forcedEntries[0] = {5, 0}; }), open + "damaged CHD map (entry of hunk 0 is out of range)", ""},
        {with([](auto& o) { o.forcedEntries[0] = {5, 999}; }), open + "damaged CHD map (entry of hunk 0 is out of range)", ""},
        {with([](auto& o) { o.forcedEntries[0] = {5, 1}, o.forcedEntries[1] = {5, 0}; }), "",
         "CHD read failed at sector 0: " + path.string() + ": hunk 0: copy references loop"},
        {with([](auto& o) { o.forcedEntries[1] = {6, 0}; }), open + "CHD hunk 1 comes from a parent image, which is not supported", ""},
        {with([](auto& o) { o.forcedEntries[2] = {14, 0}; }), open + "damaged CHD map (hunk 2 has kind 14)", ""},
        {with([](auto& o) { o.forcedEntries[0] = {1, 0}; }), open + "damaged CHD map (entry of hunk 0 is out of range)", ""},
        {with([](auto& o) { o.trackType = "AUDIO"; }), path.string() + ": unsupported CHD track type 'AUDIO'", ""},
        {with([](auto& o) { o.extraMetadata = " PREGAP:150"; }), path.string() + ": CHD gaps are not supported", ""},
        {with([](auto& o) { o.extraMetadata = " PREGAP:0"; }), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openError + c.readError);
        WriteFile(path, OV::Test::WriteChd(bin, c.options));
        // Open the CHD alone so that the volume walk does not read first.
        auto chd = ChdFile::Open(path);
        if (!c.openError.empty() && c.openError.rfind(open, 0) == 0) {
            EXPECT_EQ("cannot open CHD " + path.string() + ": " + chd.ErrorText(), c.openError);
            EXPECT_EQ(Disc::Open(path).ErrorText(), c.openError);
            continue;
        }
        auto disc = Disc::Open(path);
        if (!c.openError.empty()) {
            EXPECT_EQ(disc.ErrorText(), c.openError);
        } else if (!c.readError.empty()) {
            std::vector<uint8_t> hunk(chd.Value()->Header().hunkBytes);
            EXPECT_EQ("CHD read failed at sector 0: " + chd.Value()->ReadHunk(0, hunk).ErrorText(), c.readError);
        } else {
            EXPECT_TRUE(disc) << disc.ErrorText();
        }
    }
}

TEST(ChdReader, CrcOfTheMapAndHunks) {
    const std::string check = "123456789";
    EXPECT_EQ(ChdCrc16(std::span(reinterpret_cast<const uint8_t*>(check.data()), check.size())), 0x29B1);
    // Every length around the 16-byte blocks and a whole hunk, against the bit-serial CRC.
    auto bitwise = [](std::span<const uint8_t> bytes) {
        uint32_t crc = 0xFFFF;
        for (uint8_t byte : bytes) {
            crc ^= uint32_t{byte} << 8;
            for (int bit = 0; bit < 8; ++bit) crc = ((crc << 1) ^ ((crc & 0x8000) ? 0x1021u : 0u)) & 0xFFFF;
        }
        return static_cast<uint16_t>(crc);
    };
    std::vector<uint8_t> bytes(8 * 2448);
    uint32_t seed = 12345;
    for (uint8_t& b : bytes) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    for (size_t length = 0; length <= 49; ++length)
        EXPECT_EQ(ChdCrc16(std::span(bytes).first(length)), bitwise(std::span(bytes).first(length))) << length;
    EXPECT_EQ(ChdCrc16(std::span(bytes).subspan(3)), bitwise(std::span(bytes).subspan(3)));
}
