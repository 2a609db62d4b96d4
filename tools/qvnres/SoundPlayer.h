#pragma once
// Plays a WAV sound without waiting for it, through the desktop's sound server
// (paplay) or ALSA (aplay), when the machine has a sound output at all.
#include <cstddef>

namespace qvnres {

// Starts playing; does nothing without a sound output or a player program.
void PlayWave(const unsigned char* data, std::size_t size);

}  // namespace qvnres
