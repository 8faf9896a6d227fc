// The sound device of the windowed game. Headless runs and tests never open it unless they ask:
// the audio model works the same without it, and scenario checks read the model.
#pragma once

#include <string>

namespace platform {
class AudioSource;
}

namespace engine {
class Engine;
}

namespace engine::audio {

/// Opens the default sound device and plays the engine's audio model on it from the next frame
/// on (a sync at the start of every frame). False, with the reason logged, when there is no
/// device: the game goes on silent. Opening it again is harmless.
bool start(Engine& engine, std::string* error = nullptr);
/// Halts every sound, frees the decoded clips and closes the device. Call it before the engine
/// given to start() goes: the decoded clips were found through that engine's assets.
void stop();
/// True between a start that worked and stop().
bool running();

/// Brings the mixer in line with the model now; the frame pump calls it, tests call it by hand.
void sync();

/// The mixer channel playing the source's own clip, or -1 (tests and diagnostics).
int channel_of(const platform::AudioSource& source);
/// The channels playing the source's one-shots, up to `max` into `out`; returns how many.
int one_shot_channels(const platform::AudioSource& source, int* out, int max);
/// How many clip files were decoded since start (each once).
int clip_decodes();

}  // namespace engine::audio
