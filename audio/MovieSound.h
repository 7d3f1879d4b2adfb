#pragma once
// The movie player's soundtrack output over the game's native mix: each soundtrack
// becomes a source stream of the current mix output, filled at once.

#include "render/movie/MoviePlayer.h"

namespace OV::Audio {

// The process's movie sound output; start-up installs it as the sound output of
// Render::InstallMovieHost.
Render::MovieSoundOutput& NativeMovieSoundOutput();

}  // namespace OV::Audio
