#pragma once
// The state every test starts from. One GoogleTest listener, installed by every test
// program's main, puts the logger back to its start-up state before each test and runs
// the program's own reset (in the game's programs every game subsystem's), so that no
// fixture has to remember either and the tests pass in any order.

namespace OV::Test {

using ProgramReset = void (*)();

// Appends the listener to GoogleTest's; call once, after InitGoogleTest.
void InstallStateResetListener(ProgramReset programReset = nullptr);

}  // namespace OV::Test
