// The cache both promotion handlers keep: the once-per-run check, downloads into cache files, the version
// rule with its stale media, and the order of the writes (media first, the descriptor last).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "crosspromo/step_state.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/web.h"

namespace crosspromo {

/// The once-per-run check, for either handler: true when it may start its descriptor download now.
/// With no network it asks nothing and leaves the flag clear, so a later start in this run asks again;
/// otherwise it sets the flag, and a failed download waits for the next run.
bool begin_update_check(bool& updates_checked);

/// Logs a failed download ("SelfCrossPromo: WWW error: " and the error text); true when it succeeded.
bool download_succeeded(const platform::WebRequest& request);

/// One GET into one cache file: the file is replaced only by a complete answer within the kind's cap;
/// otherwise any earlier file stays. step->result tells whether the file was written.
platform::Routine fetch_into(std::string url, std::string name, platform::DownloadKind kind,
                             std::shared_ptr<StepState> step);

/// Writes a descriptor cache file whole; logs "SelfCrossPromo: could not write NAME" when it cannot.
bool write_descriptor(const char* file_name, std::string_view text);

/// Deletes the media files that exist among names.
void delete_media(const std::vector<std::string>& names);

/// A newer descriptor waiting for its media: it is written once every media pass of the update has ended.
/// Until then the cache file keeps the older version, so an update cut short (the game killed, the scene
/// left) is found not done at the next start and runs again, forced, instead of leaving old media under
/// the new descriptor for good.
class PendingDescriptor {
 public:
  PendingDescriptor(const char* file_name, std::string text, int passes)
      : file_name_(file_name), text_(std::move(text)), passes_left_(passes) {}
  /// One pass has walked its whole list; the last one writes the descriptor.
  void pass_ended();
  bool written() const { return written_; }

 private:
  const char* file_name_;
  std::string text_;
  int passes_left_;
  bool written_ = false;
};

/// How a downloaded descriptor stands against the cache.
enum class UpdateKind {
  Unreadable,  // did not parse: nothing changes
  NotNew,      // a cache file exists and the version is not greater: the cache stays
  First,       // no cache file: accepted whatever its version, written at once, refreshed without force
  Newer,       // strictly newer: stale media deleted, refreshed with force, written after its media
};

template <class Descriptor>
struct DescriptorUpdate {
  UpdateKind kind = UpdateKind::Unreadable;
  /// The descriptor to use from now on: the new one, or for NotNew the one the version was compared with.
  std::shared_ptr<const Descriptor> desc;
  bool force() const { return kind == UpdateKind::Newer; }
};

/// One handler's cache: the descriptor file, the handler's parser and the media file names of one index.
template <class Descriptor>
class DescriptorCache {
 public:
  using Parser = std::shared_ptr<const Descriptor> (*)(std::string_view);
  using MediaNames = std::vector<std::string> (*)(int index);

  DescriptorCache(const char* file_name, Parser parse, MediaNames media)
      : file_name_(file_name), parse_(parse), media_(media) {}

  const char* file_name() const { return file_name_; }
  bool exists() const { return platform::file_exists(file_name_); }

  /// The cached descriptor; none (the parse error logged) when the file is missing or does not parse.
  std::shared_ptr<const Descriptor> load() const {
    auto text = platform::read_file_text(file_name_);
    return parse_(text ? *text : std::string());
  }

  /// The update decision for downloaded text. The version is compared with current, the descriptor in
  /// memory; when there is none (the cache did not parse at start, or another start wrote it since), with
  /// the file itself. For Newer the media of the indices the new list no longer has are deleted here.
  DescriptorUpdate<Descriptor> decide(std::string_view text, const std::shared_ptr<const Descriptor>& current) const {
    DescriptorUpdate<Descriptor> update;
    auto desc = parse_(text);
    if (!desc) {
      platform::log("SelfCrossPromo: Error parsing downloaded descriptor file");
      return update;
    }
    if (!exists()) {
      update.kind = UpdateKind::First;
      update.desc = std::move(desc);
      return update;
    }
    auto old = current;
    if (!old) {
      if (auto cached = platform::read_file_text(file_name_)) old = parse_(*cached);
    }
    if (old && desc->Version <= old->Version) {
      update.kind = UpdateKind::NotNew;
      update.desc = std::move(old);
      return update;
    }
    if (old) {
      for (int i = desc->AppsCount; i < old->AppsCount; ++i) delete_media(media_(i));
    }
    update.kind = UpdateKind::Newer;
    update.desc = std::move(desc);
    return update;
  }

  bool write(std::string_view text) const { return write_descriptor(file_name_, text); }

 private:
  const char* file_name_;
  Parser parse_;
  MediaNames media_;
};

}  // namespace crosspromo
