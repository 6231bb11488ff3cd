/*
 * Opens the mixer, loads each sound file once as a chunk and plays it on a mixer channel. Music
 * has channel 0 to itself; effects share channels 1 to 23. Chunks are keyed by file on disk and
 * stay loaded until the destructor, so a playing channel never loses its samples.
 */
#include "engine/audio/SdlMixerBackend.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace duskrun {

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::open() {
  std::unique_ptr<SdlMixerBackend> backend(new SdlMixerBackend());
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      logError("no sound: cannot start SDL audio: ", SDL_GetError());
      return nullptr;
    }
    // Remembered so that the subsystem is shut down only if it was started here, not when other
    // code had it running.
    backend->ownsAudioSubsystem_ = true;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    logError("no sound: cannot open the audio device: ", Mix_GetError());
    if (backend->ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Returning null destroys the backend object, and a flag left true would make its destructor
    // quit the subsystem a second time.
    backend->ownsAudioSubsystem_ = false;
    return nullptr;
  }
  Mix_AllocateChannels(kChannels);
  // Effects never take the music's channel.
  Mix_ReserveChannels(1);
  return backend;
}

SdlMixerBackend::~SdlMixerBackend() {
  // Channels read straight from chunk memory, so they are halted before the chunks are freed, and
  // the chunks go before the device closes.
  Mix_HaltChannel(-1);
  for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerBackend::chunk(const AudioClip& clip) {
  if (auto it = chunks_.find(clip.file()); it != chunks_.end()) return it->second;
  if (failed_.count(clip.file())) return nullptr;
  Mix_Chunk* loaded = Mix_LoadWAV(clip.file().c_str());
  if (!loaded) {
    logWarning("cannot read sound ", clip.file(), ": ", Mix_GetError(), "; it plays as silence");
    failed_[clip.file()] = true;
    return nullptr;
  }
  chunks_[clip.file()] = loaded;
  return loaded;
}

namespace {
// Scales to the mixer's range of 0 to 128: 0.5 gives 64, and values outside 0 to 1 are clamped
// first.
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
} // namespace

void SdlMixerBackend::play(AudioChannel channel, const AudioClip& clip, bool loop) {
  Mix_Chunk* c = chunk(clip);
  if (!c) return;
  if (channel == AudioChannel::Music) {
    // The mixer counts repeats: -1 is forever, 0 is once through. Naming the channel replaces the
    // music on it.
    Mix_PlayChannel(kMusicChannel, c, loop ? -1 : 0);
    return;
  }
  // -1 takes the first free unreserved channel, so a 24th simultaneous effect is skipped rather
  // than cutting another off.
  const int used = Mix_PlayChannel(-1, c, 0);
  if (used < 0) logInfo("all sound channels busy; ", clip.path(), " skipped");
  else Mix_Volume(used, mixVolume(effectsVolume_));
}

void SdlMixerBackend::stop(AudioChannel channel) {
  if (channel == AudioChannel::Music) {
    Mix_HaltChannel(kMusicChannel);
    return;
  }
  for (int i = 1; i < kChannels; ++i) Mix_HaltChannel(i);
}

void SdlMixerBackend::setVolume(AudioChannel channel, float volume) {
  if (channel == AudioChannel::Music) {
    Mix_Volume(kMusicChannel, mixVolume(volume));
    return;
  }
  // Kept because play sets the volume again on the channel each new effect gets.
  effectsVolume_ = volume;
  for (int i = 1; i < kChannels; ++i) Mix_Volume(i, mixVolume(volume));
}

bool SdlMixerBackend::isPlaying(AudioChannel channel) const {
  if (channel == AudioChannel::Music) return Mix_Playing(kMusicChannel) != 0;
  for (int i = 1; i < kChannels; ++i)
    if (Mix_Playing(i)) return true;
  return false;
}

} // namespace duskrun
