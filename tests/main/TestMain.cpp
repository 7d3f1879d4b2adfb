// The test programs' main: before every test the logger goes back to its start-up state,
// and so does the state of the libraries the program tests (one of the definitions below
// chooses them): the render library's, the sound library's, or the render library's and
// every game subsystem's.

#include "support/StateReset.h"

#include <gtest/gtest.h>

#if defined(OV_TEST_RESETS_GAME)
#include "game/session/GameServices.h"
#include "render/RenderState.h"
#elif defined(OV_TEST_RESETS_RENDER)
#include "render/RenderState.h"
#elif defined(OV_TEST_RESETS_AUDIO)
#include "audio/AudioState.h"
#endif

namespace {

#if defined(OV_TEST_RESETS_GAME)
void ResetProgramState() {
    OV::Render::ResetRenderState();
    OV::Game::ResetAllGameState();
}
constexpr OV::Test::ProgramReset kProgramReset = &ResetProgramState;
#elif defined(OV_TEST_RESETS_RENDER)
constexpr OV::Test::ProgramReset kProgramReset = &OV::Render::ResetRenderState;
#elif defined(OV_TEST_RESETS_AUDIO)
constexpr OV::Test::ProgramReset kProgramReset = &OV::Audio::ResetAudioState;
#else
constexpr OV::Test::ProgramReset kProgramReset = nullptr;
#endif

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    OV::Test::InstallStateResetListener(kProgramReset);
    return RUN_ALL_TESTS();
}
