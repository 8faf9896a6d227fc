/*
 * Opens and closes the sound device for one engine at a time, with everything that lives while it
 * is open held in one global, null when sound is off. Starting loads the libraries, opens the
 * device, builds the clip bank and channel sync, then registers a pump that keeps them in step
 * with the model. The remaining functions forward to that state and give a neutral answer when
 * there is none.
 */
#include "engine/audio/audio_output.h"

#include "engine/audio/mixer_api.h"

#include <memory>

#include "engine/audio/clip_bank.h"
#include "engine/audio/mixer_sync.h"
#include "engine/core/engine.h"
#include "platform/log.h"

namespace engine::audio {

namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferSamples = 1024;

// The mixer holds a reference to clips, so clips must be declared, and thus built, before it.
struct Output {
  explicit Output(Engine& e) : engine(&e), clips(e.assets()), mixer(clips) {}
  Engine* engine;
  ClipBank clips;
  MixerSync mixer;
};

std::unique_ptr<Output> g_output;

bool fail(std::string message, std::string* error) {
  platform::log("audio: " + message + "; the game goes on without sound");
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

bool start(Engine& engine, std::string* error) {
  if (g_output && g_output->engine == &engine) return true;
  // Output open for another engine is closed first, because its clips come from that engine's
  // assets.
  stop();
  std::string why;
  if (!mixer_api(&why)) return fail(std::move(why), error);
  if (mix().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return fail(std::string("no audio: ") + mix().SDL_GetError(), error);
  // OGG support is loaded on demand; WAV needs nothing, so a missing codec only fails its clips.
  mix().Mix_Init(MIX_INIT_OGG);
  if (mix().Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kOutputChannels, kBufferSamples) != 0) {
    // Copied before the cleanup calls below, which could change SDL's error text.
    std::string message = std::string("cannot open the sound device: ") + mix().SDL_GetError();
    mix().Mix_Quit();
    mix().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(std::move(message), error);
  }
  mix().Mix_AllocateChannels(MixerSync::kChannels);
  g_output = std::make_unique<Output>(engine);
  g_output->mixer.adopt_live_sources();
  Engine* owner = &engine;
  // The pump stays with the engine after stop(); it only syncs while this engine's output is open.
  engine.add_pump([owner] {
    if (g_output && g_output->engine == owner) g_output->mixer.sync();
  });
  return true;
}

void stop() {
  if (!g_output) return;
  // Order matters: channels stop before the samples they play are freed, and the samples go while
  // the device is still open.
  g_output->mixer.halt_all();
  g_output->clips.clear();
  g_output.reset();
  mix().Mix_CloseAudio();
  mix().Mix_Quit();
  mix().SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool running() { return g_output != nullptr; }

void sync() {
  if (g_output) g_output->mixer.sync();
}

int channel_of(const platform::AudioSource& source) { return g_output ? g_output->mixer.channel_of(source) : -1; }

int one_shot_channels(const platform::AudioSource& source, int* out, int max) {
  return g_output ? g_output->mixer.one_shot_channels(source, out, max) : 0;
}

int clip_decodes() { return g_output ? g_output->clips.decodes() : 0; }

}  // namespace engine::audio
