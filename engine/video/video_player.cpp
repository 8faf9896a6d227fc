// The video player: headless playback that follows game time over the real length of the file.
#include <sys/stat.h>

#include <cmath>
#include <string>

#include "platform/image.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/video.h"
#include "platform/video_file.h"

namespace platform {

// Changing the source leaves the current playback alone. The new path is read in finish_prepare,
// so a player that is already prepared keeps its old length and frame rate until it is prepared
// again.
void VideoPlayer::set_clip(std::shared_ptr<VideoClip> c) {
  source = Source::Clip;
  clip = std::move(c);
}

void VideoPlayer::set_file(std::string path) {
  source = Source::File;
  url = std::move(path);
}

const std::string& VideoPlayer::source_path() const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string kNone;
  if (source == Source::File) return url;
  return clip ? clip->file_path : kNone;
}

// Probes the file only when its path, size, modification time or inode differs from the last
// successful probe, so preparing an unchanged file again costs one stat.
std::optional<VideoFileInfo> VideoPlayer::read_file_info(const std::string& path, std::string& why) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return probe_video_file(path, &why);  // says why it cannot be read
  const long long modified_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
  if (read_file_.path == path && read_file_.size == static_cast<long long>(st.st_size) &&
      read_file_.modified_ns == modified_ns && read_file_.inode == static_cast<unsigned long long>(st.st_ino))
    return read_file_.info;
  auto info = probe_video_file(path, &why);
  if (info) {
    read_file_ = {path, static_cast<long long>(st.st_size), modified_ns, static_cast<unsigned long long>(st.st_ino), *info};
  } else {
    // Forget the old entry after a failure, so the next prepare probes again.
    read_file_ = {};
  }
  return info;
}

void VideoPlayer::awake() {
  if (!target_texture) {
    target_texture = std::make_shared<Texture>();
    target_texture->name = game_object().name() + " video";
  }
}

void VideoPlayer::prepare() {
  // Opening is finished on the next frame, as a real decoder reports it asynchronously.
  preparing_ = true;
  prepared_ = false;
  playing_ = false;
  reached_end_ = false;
  time_ = 0;
  error_.clear();
}

void VideoPlayer::play() {
  reached_end_ = false;
  if (prepared_) {
    playing_ = true;
    return;
  }
  // Set before prepare, which leaves this flag alone; finish_prepare then reads it and starts
  // playback.
  play_after_prepare_ = true;
  if (!preparing_) prepare();
}

void VideoPlayer::stop() {
  preparing_ = false;
  prepared_ = false;
  playing_ = false;
  play_after_prepare_ = false;
  reached_end_ = false;
  time_ = 0;
}

void VideoPlayer::pause() { playing_ = false; }

long VideoPlayer::frame() const {
  if (frame_count_ <= 0 || frame_rate_ <= 0) return 0;
  const double index = std::floor(time_ * frame_rate_);
  if (index < 0) return 0;
  // At the end time_ equals the duration, which gives one index too many: 10 s at 30 frames per
  // second gives 300, while the last of 300 frames is 299.
  if (index >= static_cast<double>(frame_count_)) return frame_count_ - 1;
  return static_cast<long>(index);
}

void VideoPlayer::finish_prepare() {
  // Cleared first, so a failure is not retried every frame, and a listener that calls prepare gets
  // a new round on the next update.
  preparing_ = false;
  const std::string& path = source_path();
  std::string why;
  auto info = path.empty() ? std::nullopt : read_file_info(path, why);
  if (!info) {
    error_ = path.empty() ? "no source" : why;
    play_after_prepare_ = false;
    log("VideoPlayer: cannot prepare " + game_object().name() + ": " + error_);
    return;
  }
  duration_ = info->duration_s;
  frame_rate_ = info->frame_rate;
  frame_count_ = info->frame_count;
  prepared_ = true;
  // Decided before the listeners run, so one that pauses or stops the player has the last word.
  if (play_after_prepare_ || play_when_prepared) playing_ = true;
  play_after_prepare_ = false;
  // A listener may add listeners or stop the player: call copies, by index.
  for (std::size_t i = 0; i < prepared_listeners_.size(); ++i) {
    Listener listener = prepared_listeners_[i];
    listener(*this);
  }
}

void VideoPlayer::update() {
  // The frame that finishes preparing adds no time; playback advances from the next update.
  if (preparing_) {
    finish_prepare();
    return;
  }
  if (!playing_) return;
  time_ += Time::delta_time();
  if (time_ < duration_) return;
  if (is_looping && duration_ > 0) {
    // Keeps the overshoot: with a 4 s clip, 9.5 s becomes 1.5 s. The listeners below still run
    // once, however many loops the step crossed.
    time_ = std::fmod(time_, duration_);
  } else {
    time_ = duration_;
    playing_ = false;
    reached_end_ = true;
  }
  for (std::size_t i = 0; i < loop_point_listeners_.size(); ++i) {
    Listener listener = loop_point_listeners_[i];
    listener(*this);
  }
}

// Stopping also drops the prepared state, so a later play goes through prepare again and starts
// from 0.
void VideoPlayer::on_disable() { stop(); }

AMB_REGISTER_COMPONENT(VideoPlayer) {
  b.field("source", &VideoPlayer::source);
  b.field("clip", &VideoPlayer::clip);
  b.field("url", &VideoPlayer::url);
  b.field("is_looping", &VideoPlayer::is_looping);
  b.field("play_when_prepared", &VideoPlayer::play_when_prepared);
  b.field("target_texture", &VideoPlayer::target_texture);
  b.op("Prepare", &VideoPlayer::prepare);
  b.op("Play", &VideoPlayer::play);
  b.op("Stop", &VideoPlayer::stop);
  b.op("Pause", &VideoPlayer::pause);
}

}  // namespace platform
