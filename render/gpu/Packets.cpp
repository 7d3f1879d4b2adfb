// Packets, ordering tables, the packet registry and the chain walk.
#include "render/gpu/Packets.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "core/console/UnportedRegistry.h"
#include "render/gpu/SoftwareGpu.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace OV::Render {

namespace {

using Core::LogLevel;

// Highest index that may be handed out. 0xFFFFFF is kEndOfChain and 0 stands for no address, so
// real indices run from 1 to 0xFFFFFE.
constexpr uint32_t kMaxPacketIndex = 0xFFFFFE;

}  // namespace

// Address -> index: the runs of cleared ordering tables (consecutive entries,
// consecutive indices), then open addressing with linear probing over a
// power-of-two table, kept at most half full. Index -> address: a plain vector.
class PacketRegistry {
public:
    PacketRegistry() { Reset(); }

    // Index 0 is taken by a null address, so real entries start at 1 and a Slot with index 0 can
    // mean empty. Links written into tags before a reset keep their old numbers, which afterwards
    // resolve to null or to whatever is registered there next.
    void Reset() {
        addresses_.assign(1, nullptr);
        slots_.assign(4096, Slot{});
        mask_ = slots_.size() - 1;
        stamps_.clear();
        runs_.clear();
    }

    // The index of the first of count consecutive entries, entry k being first + k.
    // A table cleared again at the same place keeps its indices; clearing one costs
    // no lookup per entry. kEndOfChain when the indices would run out.
    uint32_t RegisterRun(const PacketTag* table, size_t count) {
        const uintptr_t base = reinterpret_cast<uintptr_t>(table);
        // A table cleared again with the same or a smaller count reuses its run. A larger count at
        // the same base gets a new run, and the old indices still resolve to the same addresses.
        for (const Run& run : runs_)
            if (run.base == base && run.count >= count) return run.first;
        // addresses_.size() is the next free index, so the right-hand side is the number of
        // indices left: with only index 0 taken it is 0xFFFFFE. The size stays at or below
        // kMaxPacketIndex + 1, so the subtraction cannot wrap. Using up the run list also returns
        // kEndOfChain, and callers then register entry by entry.
        if (runs_.size() >= kMaxRuns || count > kMaxPacketIndex + 1 - addresses_.size()) return kEndOfChain;
        const uint32_t first = uint32_t(addresses_.size());
        // Run entries go into addresses_ only, not into the hash slots; Register finds them by
        // address range instead.
        for (size_t k = 0; k < count; ++k) addresses_.push_back(const_cast<PacketTag*>(table + k));
        runs_.push_back(Run{base, count, first});
        return first;
    }

    uint32_t Register(const void* address) {
        const uintptr_t key = reinterpret_cast<uintptr_t>(address);
        // Runs are searched before the hash so that a table entry yields its run index. With a
        // base of 0x1000, address 0x1008 has offset 8 and gets first + 2. An address that is not
        // on an entry boundary falls through to the hash.
        for (const Run& run : runs_) {
            const uintptr_t offset = key - run.base;  // wraps to a large value below the run
            if (offset < run.count * sizeof(PacketTag) && offset % sizeof(PacketTag) == 0)
                return run.first + uint32_t(offset / sizeof(PacketTag));
        }
        size_t i = Hash(key) & mask_;
        // The probe stops at the key or at an empty slot. An empty slot exists because the table
        // is kept at most half full, and i is then left at the place where the new key goes.
        // Single slots are not removed, so a gap proves that the key is absent.
        for (;; i = (i + 1) & mask_) {
            if (slots_[i].index == 0) break;
            if (slots_[i].key == key) return slots_[i].index;
        }
        // Checked after the lookup, so an address that is already known keeps its index even when
        // the registry is full. A link built from the returned kEndOfChain ends its chain at that
        // point.
        if (addresses_.size() > kMaxPacketIndex) {
            Core::ReportUnported("libgpu: more than 2^24 packet addresses linked");
            return kEndOfChain;
        }
        const uint32_t index = uint32_t(addresses_.size());
        addresses_.push_back(const_cast<void*>(address));
        slots_[i] = Slot{key, index};
        // The size includes run entries that use no slot, so the table may grow earlier than its
        // real load needs. Growing after the insert carries the new slot along.
        if (addresses_.size() * 2 > slots_.size()) Grow();
        return index;
    }

    // Masking lets a caller pass a whole tag, length byte included.
    PacketTag* Resolve(uint32_t index) const {
        index &= 0xFFFFFF;
        if (index == 0 || index == kEndOfChain || index >= addresses_.size()) return nullptr;
        return static_cast<PacketTag*>(addresses_[index]);
    }

    size_t Size() const { return addresses_.size(); }

    // Visit marks of the walk: one stamp per index, a new epoch per walk, so the
    // visited set costs no hashing and no allocation once it has grown.
    uint32_t NewWalk() {
        // The 4096 spare stamps leave room for addresses registered while the walk is running;
        // Visit enlarges the vector again if they run out.
        if (stamps_.size() < addresses_.size()) stamps_.resize(addresses_.size() + 4096, 0);
        // Fresh stamps are 0, so epoch 0 would make unvisited entries look visited. On wrap-around
        // the old stamps are wiped too, since they could match a reused epoch.
        if (++epoch_ == 0) {
            std::fill(stamps_.begin(), stamps_.end(), 0);
            epoch_ = 1;
        }
        return epoch_;
    }
    // True when the index was already visited in this walk.
    bool Visit(uint32_t index) {
        if (index >= stamps_.size()) stamps_.resize(addresses_.size() + 4096, 0);
        if (stamps_[index] == epoch_) return true;
        stamps_[index] = epoch_;
        return false;
    }

private:
    // The frame's two tables and a few more; further tables are registered entry by entry.
    static constexpr size_t kMaxRuns = 16;
    // A block of consecutive tags: entry k lies at base + 4 * k and has index first + k.
    struct Run {
        uintptr_t base = 0;
        size_t count = 0;
        uint32_t first = 0;
    };
    struct Slot {
        uintptr_t key = 0;
        uint32_t index = 0;  // 0 = empty
    };

    // The table position comes from the low bits of the result. The low bits of a product depend
    // only on the low bits of the key, which are zero for aligned addresses, so the shift folds
    // higher bits down to spread them.
    static size_t Hash(uintptr_t key) {
        uint64_t h = uint64_t(key) * 0x9E3779B97F4A7C15ull;
        return size_t(h ^ (h >> 29));
    }

    void Grow() {
        // Doubling keeps the size a power of two, which the mask needs. After the swap, old holds
        // the previous slots and slots_ is the larger, empty table.
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.index == 0) continue;
            // Positions depend on the mask, so each used slot is placed anew. Keys are unique, so
            // the probe only looks for a gap; the indices stay unchanged and existing links remain
            // valid.
            size_t i = Hash(slot.key) & mask_;
            while (slots_[i].index != 0) i = (i + 1) & mask_;
            slots_[i] = slot;
        }
    }

    std::vector<void*> addresses_;
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    std::vector<uint32_t> stamps_;
    uint32_t epoch_ = 0;
    std::vector<Run> runs_;
};

// Built on first use (index 0 only, an empty map), under the thread-safe start of a
// function-local static; it lives to process exit.
PacketRegistry& InitPacketRegistry() {
    static PacketRegistry registry;
    return registry;
}

namespace {

void LogSymbol(const void* address) { Core::LogAddressSymbol(address); }

}  // namespace

void ResetPacketRegistry() { InitPacketRegistry().Reset(); }
size_t PacketRegistrySize() { return InitPacketRegistry().Size(); }
uint32_t RegisterPacketAddress(const void* address) { return InitPacketRegistry().Register(address); }
PacketTag* ResolvePacketIndex(uint32_t index) { return InitPacketRegistry().Resolve(index); }

PacketDiagnostics& GetPacketDiagnostics() {
    static PacketDiagnostics diagnostics;
    return diagnostics;
}

// Entry i links to entry i + 1 and the last one ends the chain. With count 3 and first 1 the words
// are 2, 3 and 0xFFFFFF. Their length byte is 0, so the walk treats entries as empty packets.
PacketTag* ClearOrderingTable(PacketTag* table, size_t count) {
    if (count == 0) return table;
    const uint32_t first = InitPacketRegistry().RegisterRun(table, count);
    for (size_t i = 0; i + 1 < count; ++i)
        table[i] = first != kEndOfChain ? first + uint32_t(i + 1) : RegisterPacketAddress(&table[i + 1]);
    table[count - 1] = kEndOfChain;
    return table;
}

// With count 3 and first 1 the words are 0xFFFFFF, 1 and 2, so a walk from entry 2 passes entries
// 1 and 0, and packets linked at higher entries are drawn first.
PacketTag* ClearOrderingTableReversed(PacketTag* table, size_t count) {
    if (count == 0) return table;
    const uint32_t first = InitPacketRegistry().RegisterRun(table, count);
    table[0] = kEndOfChain;
    for (size_t i = 0; i + 1 < count; ++i)
        table[i + 1] = first != kEndOfChain ? first + uint32_t(i) : RegisterPacketAddress(&table[i]);
    return table;
}

// The packet must take over the entry's old link before the entry is overwritten, or the rest of
// the chain is lost. Both length bytes are kept. Of several packets linked to one entry, the last
// linked is drawn first.
PacketTag LinkPacket(PacketTag* entry, PacketTag* packet) {
    *packet = WithLink(*packet, PacketLink(*entry));
    *entry = WithLink(*entry, RegisterPacketAddress(packet));
    return *entry;
}

// The packets from first to last must already be linked to each other; only the last packet's link
// and the entry's link change here.
void LinkPacketRun(PacketTag* entry, PacketTag* first, PacketTag* last) {
    *last = WithLink(*last, PacketLink(*entry));
    *entry = WithLink(*entry, RegisterPacketAddress(first));
}

// One packet may hold several commands back to back; each call gets the words that remain and
// reports how many it used. A length of 0 does nothing.
void ExecutePacket(SoftwareGpu& gpu, const PacketTag* packet) {
    const uint32_t n = PacketLength(*packet);
    const uint32_t* words = packet + 1;
    uint32_t offset = 0;
    while (offset < n) {
        const uint32_t consumed = gpu.ExecuteCommand(std::span<const uint32_t>(words + offset, n - offset));
        // Zero consumed words would repeat this loop forever, so it ends in an exception.
        if (consumed == 0) {
            Core::LogFormat(LogLevel::Error, "render",
                            "truncated command 0x{:02X} in packet {} ({} words), offset {}; first=0x{:08X}",
                            words[offset] >> 24, static_cast<const void*>(packet), n, offset, words[0]);
            LogSymbol(packet);
            throw std::runtime_error("Truncated render command");
        }
        offset += consumed;
    }
}

int32_t WalkPacketChain(SoftwareGpu& gpu, const PacketTag* start) {
    PacketRegistry& registry = InitPacketRegistry();
    if (start == nullptr) return 0;
    // The start needs an index of its own so that a link back to it is recognised. Registering it
    // before NewWalk lets the stamps cover it.
    uint32_t index = registry.Register(start);
    registry.NewWalk();
    const PacketTag* current = start;
    const PacketTag* previous = nullptr;
    int32_t count = 0;
    while (current != nullptr) {
        // An index of 0xFFFFFF (registry full) cannot be marked; such a start is walked unmarked.
        if (index != kEndOfChain && registry.Visit(index)) {
            const PacketDiagnostics& d = GetPacketDiagnostics();
            Core::LogFormat(LogLevel::Error, "render", "cyclic packet chain at {} after {} entries",
                            static_cast<const void*>(current), count);
            Core::LogFormat(LogLevel::Error, "render",
                            "cycle len={} link=0x{:X} previous={} previous_len={} previous_link=0x{:X}; "
                            "buffers={},{} tables={},{}",
                            PacketLength(*current), PacketLink(*current), static_cast<const void*>(previous),
                            previous ? PacketLength(*previous) : 0, previous ? PacketLink(*previous) : 0,
                            d.packetBuffers[0], d.packetBuffers[1], d.orderingTables[0], d.orderingTables[1]);
            LogSymbol(current);
            if (previous != nullptr) LogSymbol(previous);
            // Packets reached before the cycle have already been executed; their effects stay.
            return -1;
        }
        ExecutePacket(gpu, current);
        ++count;
        const uint32_t link = PacketLink(*current);  // read after execution
        if (link == kEndOfChain) break;
        previous = current;
        index = link;
        // A link of 0 or an unknown index resolves to null and ends the walk like a normal end,
        // with the count so far.
        current = registry.Resolve(link);
    }
    return count;
}

int32_t DrawOrderingTable(PacketTag* entry) { return WalkPacketChain(GetSoftwareGpu(), entry); }

void DrawPacket(PacketTag* packet) { ExecutePacket(GetSoftwareGpu(), packet); }

// ---- Environments ----------------------------------------------------------------

uint32_t TextureWindowWord(const ScreenRect& rect) {
    if (rect.width == 0 || rect.height == 0) return 0;
    // Negating a power-of-two size gives the mask of the bits above it, in units of 8: width 64
    // gives 0x18, and 256 gives 0. The result has no command byte; InitDrawModePacket adds
    // 0xE2000000.
    const uint32_t w = uint32_t(-int32_t(rect.width)), h = uint32_t(-int32_t(rect.height));
    return ((w >> 3) & 0x1F) | (((h >> 3) & 0x1F) << 5) | ((uint32_t(rect.x) >> 3 & 0x1F) << 10) |
           ((uint32_t(rect.y) >> 3 & 0x1F) << 15);
}

DrawEnvironment* InitDrawEnvironment(DrawEnvironment* env, int32_t x, int32_t y, int32_t width, int32_t height) {
    *env = DrawEnvironment{};
    env->clip = ScreenRect{int16_t(x), int16_t(y), int16_t(width), int16_t(height)};
    // The offset equals the clip corner, so drawing coordinates count from the corner of the
    // rectangle.
    env->offsetX = int16_t(x);
    env->offsetY = int16_t(y);
    // In the layout of MakeTexturePageId, 10 means x 640, y 0, with depth and semi 0.
    env->texturePage = 10;
    env->dither = 1;
    env->drawToDisplay = height <= 288 ? 1 : 0;
    return env;
}

DrawEnvironment* ApplyDrawEnvironment(DrawEnvironment* env) {
    SoftwareGpu& gpu = GetSoftwareGpu();
    const ScreenRect& c = env->clip;
    // The far corner is inclusive: a 320 x 240 clip at 0, 0 passes 319 and 239.
    gpu.SetDrawArea(c.x, c.y, c.x + c.width - 1, c.y + c.height - 1);
    gpu.SetDrawOffset(env->offsetX, env->offsetY);
    gpu.SetTextureWindow(TextureWindowWord(env->textureWindow));
    gpu.SetTexturePage(env->texturePage);
    gpu.draw.dither = env->dither != 0;
    if (env->backgroundFill != 0)
        gpu.FillRect(VramRect{c.x, c.y, c.width, c.height}, env->red, env->green, env->blue);
    return env;
}

DisplayEnvironment* InitDisplayEnvironment(DisplayEnvironment* env, int32_t x, int32_t y, int32_t width,
                                           int32_t height) {
    *env = DisplayEnvironment{};
    env->displayed = ScreenRect{int16_t(x), int16_t(y), int16_t(width), int16_t(height)};
    return env;
}

DisplayEnvironment* ApplyDisplayEnvironment(DisplayEnvironment* env) {
    GpuDisplayState& display = GetSoftwareGpu().display;
    display.x = env->displayed.x;
    display.y = env->displayed.y;
    display.width = env->displayed.width;
    display.height = env->displayed.height;
    display.firstLine = env->screen.y;
    display.outputHeight = env->screen.height != 0 ? env->screen.height : 240;
    display.colour24 = env->colour24 != 0;
    display.interlace = env->interlace != 0;
    return env;
}

void SetDisplayEnabled(int32_t flag) { GetSoftwareGpu().display.enabled = flag != 0; }

// ---- VRAM transfers ----------------------------------------------------------------

namespace {
VramRect ToVram(const ScreenRect& r) { return VramRect{r.x, r.y, r.width, r.height}; }
}  // namespace

int32_t ClearVramRect(const ScreenRect& rect, int32_t red, int32_t green, int32_t blue) {
    GetSoftwareGpu().FillRect(ToVram(rect), red, green, blue);
    return 0;
}
int32_t ClearVramRectAlt(const ScreenRect& rect, int32_t red, int32_t green, int32_t blue) {
    return ClearVramRect(rect, red, green, blue);
}
int32_t UploadVramRect(const ScreenRect& rect, const uint16_t* pixels) {
    GetSoftwareGpu().WriteRect(ToVram(rect), pixels);
    return 0;
}
int32_t UploadVramRectAlt(const ScreenRect& rect, const uint16_t* pixels) { return UploadVramRect(rect, pixels); }
int32_t DownloadVramRect(const ScreenRect& rect, uint16_t* destination) {
    GetSoftwareGpu().ReadRect(ToVram(rect), destination);
    return 0;
}
int32_t CopyVramRect(const ScreenRect& rect, int32_t x, int32_t y) {
    GetSoftwareGpu().CopyRect(ToVram(rect), x, y);
    return 0;
}

// ---- Packet initialisers -------------------------------------------------------------

namespace {
// Keeps the link in the tag and the low 24 bits of the first command word, so a colour may be
// stored before or after. The whole command byte is replaced, so semi-transparency has to be set
// after this call.
void SetCode(PacketTag* packet, uint32_t length, uint32_t code) {
    packet[0] = WithLength(packet[0], length);
    packet[1] = (packet[1] & 0xFFFFFF) | (code << 24);
}
// The cast to 16 bits keeps a negative low half from spilling into the high one: Pack16(2, -1) is
// 0x0002FFFF.
uint32_t Pack16(int32_t high, int32_t low) { return (uint32_t(uint16_t(high)) << 16) | uint16_t(low); }
}  // namespace

// The length leaves out the tag, so this packet takes four words of memory. This and the next five
// initialisers set only length and command; the caller fills in the rest.
void InitFlatLinePacket(PacketTag* packet) { SetCode(packet, 3, 0x40); }
void InitFlatQuadPacket(PacketTag* packet) { SetCode(packet, 5, 0x28); }
void InitTexturedQuadPacket(PacketTag* packet) { SetCode(packet, 9, 0x2C); }
void InitGouraudQuadPacket(PacketTag* packet) { SetCode(packet, 8, 0x38); }
void InitSpritePacket(PacketTag* packet) { SetCode(packet, 4, 0x64); }
void InitTilePacket(PacketTag* packet) { SetCode(packet, 3, 0x60); }

void InitDrawAreaPacket(PacketTag* packet, const ScreenRect& rect) {
    packet[0] = WithLength(packet[0], 2);
    // The 10-bit masks keep negative coordinates out of the neighbouring fields and the command
    // byte. A rectangle at 0, 240 of size 320 x 240 gives 0xE303C000 and, with its inclusive far
    // corner, 0xE4077D3F.
    packet[1] = 0xE3000000u | ((uint32_t(rect.y) & 0x3FF) << 10) | (uint32_t(rect.x) & 0x3FF);
    packet[2] = 0xE4000000u | ((uint32_t(rect.y + rect.height - 1) & 0x3FF) << 10) |
                (uint32_t(rect.x + rect.width - 1) & 0x3FF);
}

void InitDrawModePacket(PacketTag* packet, bool drawToDisplay, bool dither, uint16_t texturePage,
                        const ScreenRect* window) {
    packet[0] = WithLength(packet[0], 2);
    packet[1] = DrawModeWord(drawToDisplay, dither, texturePage);
    // A null window still writes the command, with value 0, so an earlier texture window does not
    // carry over.
    packet[2] = 0xE2000000u | (window != nullptr ? TextureWindowWord(*window) : 0);
}

void InitTexturePagePacket(PacketTag* packet, bool drawToDisplay, bool dither, uint16_t texturePage) {
    packet[0] = WithLength(packet[0], 1);
    packet[1] = DrawModeWord(drawToDisplay, dither, texturePage);
}

void InitMaskPacket(PacketTag* packet, bool setMask) {
    packet[0] = WithLength(packet[0], 2);
    packet[1] = 0xE6000000u | (setMask ? 1u : 0u);
    // The length counts this word, so it must hold a valid command; zero is a no-op on the
    // console's GPU.
    packet[2] = 0;
}

void InitVramCopyPacket(PacketTag* packet, const ScreenRect& rect, int32_t x, int32_t y) {
    packet[0] = WithLength(packet[0], 5);
    // The console's clear-cache command, followed by a VRAM-to-VRAM copy whose operands are
    // source, destination and size, each with the vertical value in the high half.
    packet[1] = 0x01000000u;
    packet[2] = 0x80000000u;
    packet[3] = Pack16(rect.y, rect.x);
    packet[4] = Pack16(y, x);
    packet[5] = Pack16(rect.height, rect.width);
}

void SetPacketSemiTransparent(PacketTag* packet, bool flag) {
    // Switches one bit of the command byte, turning 0x2C into 0x2E and back; the colour bits are
    // untouched.
    packet[1] = flag ? (packet[1] | 0x02000000u) : (packet[1] & ~0x02000000u);
}

// ---- Packet space and sprites -----------------------------------------------------------

namespace {
// Borrowed, not owned: the bound space must stay alive until another one or null is bound.
PacketSpace* g_boundSpace = nullptr;

// The low byte becomes a grey level and bit 8 selects semi-transparency: 0x80 gives 0x64808080 and
// 0x180 gives 0x66808080.
uint32_t SpriteWord(int32_t shade) {
    return 0x64000000u | uint32_t(shade & 0xFF) * 0x010101u | ((shade & 0x100) ? 0x02000000u : 0u);
}

PacketTag* AddSprite(uint32_t mode, uint32_t sprite, uint32_t position, uint32_t size, PacketTag* entry) {
    PacketSpace* space = g_boundSpace;
    if (space == nullptr || entry == nullptr) {
        Core::LogFormat(LogLevel::Warn, "render", "sprite packet without a packet space or entry; skipped");
        return nullptr;
    }
    PacketTag* packet = AllocatePacket(*space, 24);
    if (packet == nullptr) return nullptr;
    // The new tag takes the entry's old link, so this must come before the entry is overwritten.
    // The 24 bytes are this tag and five command words.
    packet[0] = WithLength(PacketLink(*entry), 5);
    packet[1] = mode;
    packet[2] = sprite;
    packet[3] = position;
    packet[4] = 0;
    packet[5] = size;
    *entry = RegisterPacketAddress(packet);
    return packet;
}
}  // namespace

void BindPacketSpace(PacketSpace* space) { g_boundSpace = space; }
PacketSpace* BoundPacketSpace() { return g_boundSpace; }

PacketTag* AllocatePacket(PacketSpace& space, size_t bytes) {
    uint8_t* cursor = space.cursor != nullptr ? *space.cursor : nullptr;
    // The order check comes before the subtraction because a negative distance cast to size_t
    // would look like plenty of room. On failure the cursor stays put, so a smaller packet may
    // still fit later.
    if (cursor == nullptr || space.end < cursor || size_t(space.end - cursor) < bytes) {
        if (!space.overflowLogged) {
            space.overflowLogged = true;
            Core::LogFormat(LogLevel::Warn, "render", "packet buffer full: {} bytes needed, {} left; packet skipped",
                            bytes, cursor != nullptr && space.end > cursor ? space.end - cursor : 0);
        }
        return nullptr;
    }
    PacketTag* packet = reinterpret_cast<PacketTag*>(cursor);
    *space.cursor = cursor + bytes;
    return packet;
}

// Size comes before position here, the reverse of the two functions below. Without a front entry,
// AddSprite logs a warning and returns null.
PacketTag* AddPlainSpritePacket(uint32_t size, uint32_t position) {
    PacketTag* entry =
        g_boundSpace != nullptr && g_boundSpace->frontEntry != nullptr ? *g_boundSpace->frontEntry : nullptr;
    return AddSprite(0xE100000Cu, 0x64808080u, position, size, entry);
}

// The mode word equals DrawModeWord(false, false, 12), so it selects the texture page at x 768, y
// 0 ahead of the sprite.
PacketTag* AddModeSpritePacket(int32_t shade, uint32_t position, uint32_t size, PacketTag* entry) {
    return AddSprite(0xE100000Cu, SpriteWord(shade), position, size, entry);
}

// The zero mode word leaves the current texture page in force and keeps the same six-word layout,
// so the caller's word 4 stays in the same place.
PacketTag* AddSpritePacket(int32_t shade, uint32_t position, uint32_t size, PacketTag* entry) {
    return AddSprite(0, SpriteWord(shade), position, size, entry);
}

}  // namespace OV::Render
