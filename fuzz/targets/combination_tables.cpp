// The workshop's combination result tables from the disc: two parts of each family
// (taken from the input) combined through the table that follows them.
// Input: two blade records, two armour records, then the table file.
#include "fuzz/FuzzTarget.h"
#include "game/menu/Workshop.h"

#include <cstring>

OV_FUZZ_TARGET(data, size) {
    using namespace OV::Game;
    constexpr size_t kHead = 2 * sizeof(BladeEntry) + 2 * sizeof(ArmorEntry);
    if (size < kHead) return;
    BladeEntry a{}, b{}, blade{};
    ArmorEntry c{}, d{}, armor{};
    std::memcpy(&a, data, sizeof(a));
    std::memcpy(&b, data + sizeof(a), sizeof(b));
    std::memcpy(&c, data + 2 * sizeof(a), sizeof(c));
    std::memcpy(&d, data + 2 * sizeof(a) + sizeof(c), sizeof(d));
    const std::span<const uint8_t> table(data + kHead, size - kHead);
    CombineBlades(a, b, table, blade);
    CombineArmour(c, d, table, armor);
    ShieldEntry s{}, t{}, shield{};
    s.base = c;
    t.base = d;
    CombineShields(s, t, table, shield);
}
