#pragma once
// The logger's settings as a whole: the channel filter in force and the return to the
// start-up state, for programs that run many independent jobs in one process (the tests).

#include <string>

namespace OV::Core {

// The channel filter in force, in the form SetLogChannels takes ("" lets every channel pass).
std::string GetLogChannels();
// Puts the logger back to its start-up state: level Info, console echo of every level,
// each record flushed, every channel, no log files (open ones are closed), no sink, tick 0.
void ResetLogState();

}  // namespace OV::Core
