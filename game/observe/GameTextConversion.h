#pragma once
// The game's 8-bit text (names, menu rows, window titles) as readable UTF-8 for the
// observations: digits and letters by their codes, a space and a hyphen, the end
// byte 0xE7, two-byte control codes from 0xF8 skipped, every other byte as "[XX]".

#include <cstdint>
#include <span>
#include <string>

namespace OV::Game::Observe {

std::string GameTextToUtf8(std::span<const uint8_t> text);

}  // namespace OV::Game::Observe
