/*
 * Appends a packet to a linked run by walking from the head to the node whose link resolves to the
 * end word, then splicing the packet in after it. Failures return 0 before any link is changed.
 */
#include "game/base/PacketChains.h"

#include "core/Log.h"
#include "game/base/ViewContext.h"

namespace OV::Game {

uint32_t AppendPacketToChain(PacketTag* head, PacketTag* packet) {
    if (head == nullptr || packet == nullptr) return 0;
    // The end is recognised by address alone, so head needs a word before it in the same table.
    const PacketTag* end = head - 1;
    PacketTag* node = head;
    // Every step visits another registered packet; more steps than the registry
    // holds means the run loops.
    for (size_t steps = Render::PacketRegistrySize() + 1; steps-- > 0;) {
        const uint32_t link = Render::PacketLink(*node);
        PacketTag* next = Render::ResolvePacketIndex(link);
        if (next == nullptr) {
            Core::LogFormat(Core::LogLevel::Error, "render",
                            "packet run from {} has an unresolvable link 0x{:06X}; packet {} not appended",
                            static_cast<const void*>(head), link, static_cast<const void*>(packet));
            return 0;
        }
        // The packet takes over the old link before the node is redirected: head, A, end becomes
        // head, A, packet, end. In an empty run the node is head itself.
        if (next == end) {
            *packet = Render::WithLink(*packet, link);
            *node = Render::WithLink(*node, Render::RegisterPacketAddress(packet));
            return *packet;
        }
        node = next;
    }
    Core::LogFormat(Core::LogLevel::Error, "render", "packet run from {} never reaches its end; packet {} not appended",
                    static_cast<const void*>(head), static_cast<const void*>(packet));
    return 0;
}

uint32_t AppendPacketToDrawList(PacketTag* packet) {
    if (g_CurrentOrderingTable == nullptr) return 0;
    return AppendPacketToChain(g_CurrentOrderingTable->data() + kChainHeadEntry, packet);
}

}  // namespace OV::Game
