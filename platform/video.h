// Video playback: clips under assets/, and a player component with prepare, play, stop, looping and its events.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect.h"
#include "platform/ui.h"  // the texture codec of target_texture
#include "platform/video_file.h"

namespace platform {

class Texture;

/// A video that ships with the game, named by its path under assets/.
class VideoClip {
 public:
  std::string name;       // the asset path, as scene files name it
  std::string file_path;  // where it lies on disk
};

/// The clip at an asset path (under assets/, never outside it); nullptr with error set when there is none.
std::shared_ptr<VideoClip> load_video_clip(std::string_view asset_path, std::string& error);

/// Plays a clip or a video file. Headless runs read the file's real length and frame count and advance
/// the playback time with game time; the picture goes to target_texture (drawn by the windowed game).
class VideoPlayer : public Component {
  AMB_COMPONENT(VideoPlayer)
 public:
  enum class Source { Clip = 0, File = 1 };
  using Listener = std::function<void(VideoPlayer&)>;

  Source source = Source::Clip;
  std::shared_ptr<VideoClip> clip;
  std::string url;  // a local file path, for Source::File
  bool is_looping = false;
  /// Starts playing as soon as a prepare finishes, without a call of play().
  bool play_when_prepared = false;
  /// Where frames are drawn; the player makes an empty one when the scene gives none.
  std::shared_ptr<Texture> target_texture;

  /// Plays a clip that ships with the game (the next prepare or play reads it).
  void set_clip(std::shared_ptr<VideoClip> c);
  /// Plays a local video file.
  void set_file(std::string path);

  /// Opens the source; the prepared listeners are told on a later frame (an error is logged instead).
  void prepare();
  /// Plays from the current time; prepares first when needed.
  void play();
  /// Stops and rewinds to the start; the video must be prepared again.
  void stop();
  /// Holds the video at its current frame; play() goes on from there.
  void pause();

  /// True once a prepare has finished, until stop().
  bool is_prepared() const { return prepared_; }
  /// True while the video plays.
  bool is_playing() const { return playing_; }
  /// Playback time in seconds.
  double time() const { return time_; }
  /// Index of the frame shown, from 0 to frame_count() - 1.
  long frame() const;
  /// Frames of the prepared video; 0 before a prepare finished.
  long frame_count() const { return frame_count_; }
  /// Length of the prepared video in seconds.
  double length() const { return duration_; }
  /// True once a video that does not loop has played to its end, until the next prepare, play or stop.
  bool reached_end() const { return reached_end_; }
  /// The reason the last prepare failed; empty when it did not.
  const std::string& error() const { return error_; }

  /// Told when a prepare finishes.
  void add_prepared_listener(Listener listener) { prepared_listeners_.push_back(std::move(listener)); }
  /// Told each time the end of the video is reached (the loop point).
  void add_loop_point_listener(Listener listener) { loop_point_listeners_.push_back(std::move(listener)); }

  void awake() override;
  void update() override;
  void on_disable() override;

 private:
  void finish_prepare();
  const std::string& source_path() const;
  /// The file's facts, read again only when it is another file or it changed on disk.
  std::optional<VideoFileInfo> read_file_info(const std::string& path, std::string& why);

  // The file this player read last: a looping promotion is prepared again at every loop point.
  struct ReadFile {
    std::string path;
    long long size = -1;
    long long modified_ns = 0;
    unsigned long long inode = 0;
    VideoFileInfo info;
  };
  ReadFile read_file_;

  bool preparing_ = false;
  bool prepared_ = false;
  bool playing_ = false;
  bool play_after_prepare_ = false;
  bool reached_end_ = false;
  double time_ = 0;
  double duration_ = 0;
  double frame_rate_ = 0;
  long frame_count_ = 0;
  std::string error_;
  std::vector<Listener> prepared_listeners_;
  std::vector<Listener> loop_point_listeners_;
};

template <>
struct Codec<std::shared_ptr<VideoClip>> {
  static std::string decode(const Json& j, std::shared_ptr<VideoClip>& v, RefResolver&) {
    if (j.is_null()) return v = nullptr, std::string{};
    if (!j.is_string()) return detail::type_error("a video clip path", j);
    std::string error;
    v = load_video_clip(j.get<std::string>(), error);
    return error;
  }
  static Json encode(const std::shared_ptr<VideoClip>& v) { return v ? Json(v->name) : Json(nullptr); }
};

}  // namespace platform
