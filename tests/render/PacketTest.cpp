// Packet registry, ordering tables, the chain walk, environments and packet builders.
#include "render/RenderState.h"
#include "render/gpu/Packets.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace OV::Render;
using OV::Test::LogCapture;

namespace {

// Builds packets by hand as arrays of 32-bit words and checks how they are linked, walked and
// executed. The first word of a packet is its tag, with a link in the low 24 bits and a word count
// in the top 8. A link is an index from the packet registry, not an address, so the literal
// numbers below depend on the reset before each test and on the order of registration. Walks run
// on the one shared software GPU, and their effect is read back from its VRAM.
class PacketTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRenderState(); }
    void TearDown() override { ResetRenderState(); }
    // Bound when the fixture is constructed, before SetUp runs, so the reset has to clear the GPU
    // in place for this reference to stay usable.
    SoftwareGpu& gpu = GetSoftwareGpu();
};

// A packet holding one semi-transparent additive 1x1 dot of red 8 at (x, 0):
// each execution adds 1 to the pixel's red channel.
struct DotPacket {
    // Tag, command and position; the length of 2 counts only the words after the tag.
    PacketTag words[3];
    explicit DotPacket(int x) : words{WithLength(kEndOfChain, 2), 0x6A000008u, uint32_t(x)} {}
};

}  // namespace

TEST_F(PacketTest, RegistryIndicesAndResolution) {
    int a = 0, b = 0;
    EXPECT_EQ(ResolvePacketIndex(0), nullptr);
    EXPECT_EQ(ResolvePacketIndex(0xFFFFFF), nullptr);
    EXPECT_EQ(RegisterPacketAddress(&a), 1u);
    EXPECT_EQ(RegisterPacketAddress(&b), 2u);
    // Registering an address a second time answers its first index and uses up no new one.
    EXPECT_EQ(RegisterPacketAddress(&a), 1u);
    EXPECT_EQ(ResolvePacketIndex(1), reinterpret_cast<PacketTag*>(&a));
    EXPECT_EQ(ResolvePacketIndex(0x5000002), reinterpret_cast<PacketTag*>(&b));  // low 24 bits only
    EXPECT_EQ(ResolvePacketIndex(3), nullptr);
    // Growth keeps every mapping.
    std::vector<PacketTag> many(20000);
    // Indices 1 and 2 belong to a and b, so element i gets 3 + i.
    for (size_t i = 0; i < many.size(); ++i) ASSERT_EQ(RegisterPacketAddress(&many[i]), 3 + i);
    for (size_t i = 0; i < many.size(); i += 997) ASSERT_EQ(ResolvePacketIndex(uint32_t(3 + i)), &many[i]);
}

TEST_F(PacketTest, ReversedFrameTableWalksEveryEntry) {
    std::vector<PacketTag> table(kFrameOrderingTableEntries);
    // Each entry links to the one before it, so entry 0 ends the chain and a walk has to start at
    // the last entry.
    ClearOrderingTableReversed(table.data(), table.size());
    EXPECT_EQ(table[0], kEndOfChain);
    // The result counts the entries visited, empty ones included: 2081 down to 0 makes 2082.
    EXPECT_EQ(DrawOrderingTable(&table[2081]), 2082);
    // Twice: the visited marks of the first walk do not leak into the second.
    EXPECT_EQ(DrawOrderingTable(&table[2081]), 2082);

    std::vector<PacketTag> forward(16);
    ClearOrderingTable(forward.data(), forward.size());
    EXPECT_EQ(forward[15], kEndOfChain);
    // A forward table links each entry to the next, so this walk starts at entry 0 and ends at
    // entry 15.
    EXPECT_EQ(DrawOrderingTable(&forward[0]), 16);
}

TEST_F(PacketTest, ClearedTableTakesConsecutiveIndicesOnce) {
    int before = 0;
    EXPECT_EQ(RegisterPacketAddress(&before), 1u);
    std::vector<PacketTag> table(8);
    ClearOrderingTableReversed(table.data(), table.size());
    // Index 1 went to before, so entry k has index 2 + k, and entry k + 1 holds that number as its
    // link. Entry 0 is left out because it holds the end marker.
    for (uint32_t k = 0; k + 1 < table.size(); ++k) EXPECT_EQ(table[k + 1], 2 + k) << k;
    // Each entry's own registration answers its run's index, which resolves to it.
    EXPECT_EQ(RegisterPacketAddress(&table[3]), 5u);
    EXPECT_EQ(RegisterPacketAddress(&table[7]), 9u);
    EXPECT_EQ(ResolvePacketIndex(5), &table[3]);
    // Cleared again: the same links, no new indices.
    const size_t size = PacketRegistrySize();
    const std::vector<PacketTag> links = table;
    ClearOrderingTableReversed(table.data(), table.size());
    EXPECT_EQ(table, links);
    EXPECT_EQ(PacketRegistrySize(), size);
    // Past the end and between entries are not the run's.
    EXPECT_EQ(RegisterPacketAddress(table.data() + table.size()), 10u);
    // An address one byte into an entry lies within the table's memory but is no entry, so it gets
    // an index of its own.
    EXPECT_EQ(RegisterPacketAddress(reinterpret_cast<char*>(&table[2]) + 1), 11u);

    std::vector<PacketTag> forward(4);
    ClearOrderingTable(forward.data(), forward.size());
    EXPECT_EQ(forward, (std::vector<PacketTag>{13, 14, 15, kEndOfChain}));  // entries 12..15
    // Both tables still walk in full after the registrations made in between.
    EXPECT_EQ(DrawOrderingTable(&forward[0]), 4);
    EXPECT_EQ(DrawOrderingTable(&table[7]), 8);
}

TEST_F(PacketTest, LaterLinksDrawFirstAndHigherEntriesFurtherBack) {
    std::vector<PacketTag> table(4);
    ClearOrderingTableReversed(table.data(), table.size());
    // Fills of one pixel block with red 1, 2 and 3: the last one drawn wins.
    PacketTag first[4] = {WithLength(0, 3), 0x02000008, 0, 0x00010001};
    PacketTag second[4] = {WithLength(0, 3), 0x02000010, 0, 0x00010001};
    PacketTag back[4] = {WithLength(0, 3), 0x02000018, 0, 0x00010001};  // at a higher entry
    // Linking puts a packet directly behind the entry: the packet takes over the entry's old link
    // and the entry then points to the packet. The later call therefore ends up in front of the
    // earlier one.
    LinkPacket(&table[1], first);
    LinkPacket(&table[1], second);
    LinkPacket(&table[3], back);
    // Four table entries and three packets.
    EXPECT_EQ(DrawOrderingTable(&table[3]), 7);
    EXPECT_EQ(gpu.VramAt(0, 0), 1);  // back (3), then second (2), then first (1)

    // A pre-linked run spliced in goes before what the entry held.
    PacketTag runA[4] = {WithLength(0, 3), 0x02000020, 0, 0x00010001};  // red 4
    PacketTag runB[4] = {WithLength(0, 3), 0x02000028, 0, 0x00010001};  // red 5
    // The tag of runA serves as the entry here, which is enough to put runB behind it.
    LinkPacket(&runA[0], runB);  // runA -> runB
    runB[0] = WithLength(kEndOfChain, 3);
    // The entry now leads to runA, and the tag of runB takes over the entry's old link. If runB
    // kept its end marker, the walk would stop after entry 3, back, entry 2, runA and runB, which
    // is 5 instead of 9.
    LinkPacketRun(&table[2], runA, runB);
    EXPECT_EQ(DrawOrderingTable(&table[3]), 9);
    // Entry 2 is walked before entry 1, so red 4 and 5 are painted over by 2 and then by 1.
    EXPECT_EQ(gpu.VramAt(0, 0), 1);
    // Relinking changes the low 24 bits of the tag only; the length survives.
    EXPECT_EQ(PacketLength(runB[0]), 3u);
}

TEST_F(PacketTest, CycleIsReportedOnceAndStopsTheWalk) {
    DotPacket a(0), b(0), c(0);
    // Blend mode 1 is the additive one that makes the pixel count executions.
    gpu.draw.semiMode = 1;
    // a -> b -> c -> a
    a.words[0] = WithLink(a.words[0], RegisterPacketAddress(b.words));
    b.words[0] = WithLink(b.words[0], RegisterPacketAddress(c.words));
    c.words[0] = WithLink(c.words[0], RegisterPacketAddress(a.words));
    LogCapture log;
    // A cycle gives -1 in place of the count, although the packets before it was noticed have
    // already been executed.
    EXPECT_EQ(WalkPacketChain(gpu, a.words), -1);
    EXPECT_EQ(gpu.VramAt(0, 0) & 0x1F, 3);  // each packet of the loop exactly once
    std::vector<std::string> errors;
    for (const auto& r : log.records)
        if (r.level == OV::Core::LogLevel::Error && r.channel == "render") errors.push_back(r.message);
    // An assertion, because the lines below index both messages.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("cyclic packet chain at "), std::string::npos);
    EXPECT_NE(errors[0].find(" after 3 entries"), std::string::npos);
    // A find result of 0 means that the message starts with this text.
    EXPECT_EQ(errors[1].rfind("cycle len=2 link=0x", 0), 0u) << errors[1];
    EXPECT_NE(errors[1].find("previous_len=2"), std::string::npos);
}

TEST_F(PacketTest, UnresolvedLinkEndsTheChainSilently) {
    DotPacket a(0);
    // This index was never registered, so it resolves to null and the walk ends as at an end
    // marker, with the one packet counted.
    a.words[0] = WithLink(a.words[0], 0x123456);
    LogCapture log;
    EXPECT_EQ(WalkPacketChain(gpu, a.words), 1);
    EXPECT_TRUE(log.records.empty());
}

TEST_F(PacketTest, TruncatedCommandIsLoggedAndRaised) {
    // Command 0x50 needs four words. All four are in the array, but the tag admits only three, so
    // the length in the tag has to be what decides.
    PacketTag packet[5] = {WithLength(kEndOfChain, 3), 0x50FFFFFF, 0, 0x00FF00FF, 0x00100010};
    LogCapture log;
    try {
        ExecutePacket(gpu, packet);
        FAIL() << "no error raised";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Truncated render command");
    }
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].message.rfind("truncated command 0x50 in packet ", 0), 0u);
    EXPECT_NE(log.records[0].message.find("(3 words), offset 0; first=0x50FFFFFF"), std::string::npos);
    // The command is refused as a whole, before it touches a pixel.
    for (size_t i = 0; i < kVramPixels; ++i) ASSERT_EQ(gpu.Vram()[i], 0);

    PacketTag empty[2] = {WithLength(kEndOfChain, 0), 0x02FFFFFF};
    ExecutePacket(gpu, empty);  // length 0: nothing runs
    EXPECT_EQ(gpu.VramAt(0, 0), 0);
}

TEST_F(PacketTest, IdsAndTextureWindowWords) {
    // The row goes above bit 6 and the column counts in steps of 16: 224 * 64 + 768 / 16 = 0x3830.
    EXPECT_EQ(MakeClutId(768, 224), 0x3830);
    EXPECT_EQ(MakeTexturePageId(0, 0, 640, 0), 10);
    // Columns count in steps of 64, so 960 gives 15, and row 256 sets bit 4.
    EXPECT_EQ(MakeTexturePageId(2, 3, 960, 256), (2 << 7) | (3 << 5) | 15 | 16);
    // The word counts in units of 8 pixels. A size of 32 gives the mask (256 - 32) / 8 = 28 in
    // bits 0 and 5 upward, and the offsets 8 and 16 give 1 at bit 10 and 2 at bit 15: 0x1C + 0x380
    // + 0x400 + 0x10000 = 0x1079C.
    EXPECT_EQ(TextureWindowWord(ScreenRect{8, 16, 32, 32}), 0x1079Cu);
    // A zero width means no window, whatever the other fields hold.
    EXPECT_EQ(TextureWindowWord(ScreenRect{8, 16, 0, 32}), 0u);
}

TEST_F(PacketTest, DrawEnvironmentInitAndApply) {
    DrawEnvironment env;
    InitDrawEnvironment(&env, 0, 0, 320, 480);
    EXPECT_EQ(env.drawToDisplay, 0);
    InitDrawEnvironment(&env, 0, 240, 320, 240);
    EXPECT_EQ(env.drawToDisplay, 1);
    EXPECT_EQ(env.texturePage, 10);
    EXPECT_EQ(env.dither, 1);
    EXPECT_EQ(env.offsetY, 240);
    env.textureWindow = ScreenRect{8, 16, 32, 32};
    env.backgroundFill = 1;
    env.red = 255;
    ApplyDrawEnvironment(&env);
    // The right and bottom edges are inclusive: 0 + 320 - 1 = 319 and 240 + 240 - 1 = 479.
    EXPECT_EQ((std::array{gpu.draw.areaLeft, gpu.draw.areaTop, gpu.draw.areaRight, gpu.draw.areaBottom}),
              (std::array{0, 240, 319, 479}));
    EXPECT_EQ(gpu.draw.offsetY, 240);
    // Page 10 in steps of 64 pixels.
    EXPECT_EQ(gpu.draw.pageX, 640);
    EXPECT_EQ(gpu.draw.windowMaskX, 28 * 8);
    EXPECT_TRUE(gpu.draw.dither);
    // Red 255 becomes 31 in five bits. This is the last pixel of the filled area; the next two
    // checks lie just outside it.
    EXPECT_EQ(gpu.VramAt(319, 479), 0x1F);
    EXPECT_EQ(gpu.VramAt(320, 479), 0);
    EXPECT_EQ(gpu.VramAt(0, 239), 0);
}

TEST_F(PacketTest, DisplayEnvironmentApply) {
    DisplayEnvironment env;
    InitDisplayEnvironment(&env, 0, 256, 320, 240);
    env.screen.y = 8;
    ApplyDisplayEnvironment(&env);
    EXPECT_EQ(gpu.display.y, 256);
    EXPECT_EQ(gpu.display.firstLine, 8);
    EXPECT_EQ(gpu.display.outputHeight, 240);
    env.screen.height = 224;
    env.interlace = 1;
    env.colour24 = 1;
    ApplyDisplayEnvironment(&env);
    EXPECT_EQ(gpu.display.outputHeight, 224);
    EXPECT_TRUE(gpu.display.interlace);
    EXPECT_TRUE(gpu.display.colour24);
    // Nonzero values other than 1 switch the display on too.
    SetDisplayEnabled(5);
    EXPECT_TRUE(gpu.display.enabled);
    SetDisplayEnabled(0);
    EXPECT_FALSE(gpu.display.enabled);
}

TEST_F(PacketTest, InitialisersWriteTheirWords) {
    // The tag and colour words start out filled to show that the initialiser replaces only their
    // top bytes.
    PacketTag p[6] = {0x00ABCDEF, 0x00123456, 0, 0, 0, 0};
    InitTexturedQuadPacket(p);
    EXPECT_EQ(p[0], 0x09ABCDEFu);
    EXPECT_EQ(p[1], 0x2C123456u);
    SetPacketSemiTransparent(p, true);
    // Semi-transparency is bit 0x02 of the command byte.
    EXPECT_EQ(p[1], 0x2E123456u);
    SetPacketSemiTransparent(p, false);
    EXPECT_EQ(p[1], 0x2C123456u);

    InitDrawAreaPacket(p, ScreenRect{16, 8, 320, 240});
    EXPECT_EQ(p[1], 0xE3000000u | (8u << 10) | 16u);
    // The second corner is inclusive: 16 + 320 - 1 = 335 and 8 + 240 - 1 = 247.
    EXPECT_EQ(p[2], 0xE4000000u | (247u << 10) | 335u);
    const ScreenRect window{8, 16, 32, 32};
    InitDrawModePacket(p, true, true, 0xFFFF, &window);
    // The page is masked to 0x9FF, so stray bits in it cannot switch on the two flags at 0x200 and
    // 0x400.
    EXPECT_EQ(p[1], 0xE1000000u + 0x9FFu + 0x400u + 0x200u);
    EXPECT_EQ(p[2], 0xE2000000u | 0x1079Cu);
    InitDrawModePacket(p, false, false, 10, nullptr);
    EXPECT_EQ(p[2], 0xE2000000u);
    InitMaskPacket(p, true);
    EXPECT_EQ(PacketLength(p[0]), 2u);
    EXPECT_EQ(p[1], 0xE6000001u);

    // A VRAM copy packet runs through the GPU: the cache word is skipped, the copy done.
    const uint16_t pixel = 0x1234;
    gpu.WriteRect({5, 6, 1, 1}, &pixel);
    // Uses all six words of p, the last one being the size.
    InitVramCopyPacket(p, ScreenRect{5, 6, 1, 1}, 100, 200);
    EXPECT_EQ(p[3], (6u << 16) | 5u);
    EXPECT_EQ(p[5], (1u << 16) | 1u);
    DrawPacket(p);
    EXPECT_EQ(gpu.VramAt(100, 200), 0x1234);
}

TEST_F(PacketTest, SpritePacketsStayInsideTheBuffer) {
    std::vector<PacketTag> table(4);
    ClearOrderingTableReversed(table.data(), table.size());
    // Room for two packets of 24 bytes, with 8 bytes to spare; aligned because it is read as
    // 32-bit words.
    alignas(4) uint8_t buffer[56] = {};
    uint8_t* cursor = buffer;
    PacketTag* front = &table[2];
    // The space refers to cursor and front by address, so the test sees the builders move cursor.
    PacketSpace space{&cursor, buffer + sizeof buffer, &front};
    BindPacketSpace(&space);
    LogCapture log;

    PacketTag* plain = AddPlainSpritePacket((16u << 16) | 16, (20u << 16) | 10);
    ASSERT_NE(plain, nullptr);
    // The packet went in behind the front entry, table[2], and so took over its link to table[1].
    // Registering a known address serves as a lookup here.
    EXPECT_EQ((std::vector<PacketTag>(plain, plain + 6)),
              (std::vector<PacketTag>{WithLength(RegisterPacketAddress(&table[1]), 5), 0xE100000C, 0x64808080,
                                      (20u << 16) | 10, 0, (16u << 16) | 16}));
    EXPECT_EQ(table[2], RegisterPacketAddress(plain));

    PacketTag* shaded = AddSpritePacket(0x140, 0, 0, &table[3]);
    ASSERT_NE(shaded, nullptr);
    EXPECT_EQ(shaded[1], 0u);
    // The low byte of 0x140 is repeated in three colour channels, and 0x66 is the sprite command
    // 0x64 with the semi-transparency bit.
    EXPECT_EQ(shaded[2], 0x66404040u);
    EXPECT_EQ(cursor, buffer + 48);

    // 8 bytes left: the third packet is skipped and logged once.
    EXPECT_EQ(AddModeSpritePacket(128, 0, 0, &table[3]), nullptr);
    EXPECT_EQ(AddModeSpritePacket(128, 0, 0, &table[3]), nullptr);
    EXPECT_EQ(cursor, buffer + 48);
    // A skipped packet is not linked either, so the table never leads to a half-built one.
    EXPECT_EQ(table[3], RegisterPacketAddress(shaded));
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].channel, "render");
    EXPECT_NE(log.records[0].message.find("packet buffer full"), std::string::npos);
    EXPECT_EQ(DrawOrderingTable(&table[3]), 6);
}
