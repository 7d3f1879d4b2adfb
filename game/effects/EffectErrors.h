#pragma once
// The effect runtime's fatal path: a broken invariant or a package that fails its
// checks logs one line on "effects" at Error and stops the game.

namespace OV::Game {

[[noreturn]] void FatalEffectsError(const char* message);

}  // namespace OV::Game
