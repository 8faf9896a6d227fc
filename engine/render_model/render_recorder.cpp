// The render recorder: bounded record lists and reusable GUI slots, so a steady frame allocates nothing.
#include "engine/render_model/render_recorder.h"
#include "engine/render_model/render_sink.h"

#include <algorithm>
#include <fstream>

#include "engine/core/asset_cache.h"
#include "engine/core/engine.h"

namespace engine {

namespace {
// More than any frame needs (a cube refresh is a few dozen); beyond it the oldest go.
constexpr std::size_t kMaxRecords = 4096;
// A starting size, not a limit: gui_control() adds a slot when a pass draws more.
constexpr std::size_t kGuiSlots = 64;

RenderSink* g_sink = nullptr;
RenderDeviceCaps g_device_defaults;
}  // namespace

RenderSink* render_sink() { return g_sink; }
void set_render_sink(RenderSink* sink) { g_sink = sink; }
void set_device_defaults(const RenderDeviceCaps& caps) { g_device_defaults = caps; }
const RenderDeviceCaps& device_defaults() { return g_device_defaults; }

// The device abilities are copied, so changing them through device() affects this recorder alone.
RenderRecorder::RenderRecorder(std::filesystem::path assets_dir)
    : assets_dir_(std::move(assets_dir)), device_(device_defaults()) {
  records_.reserve(kMaxRecords);
  current_.resize(kGuiSlots);
  last_.resize(kGuiSlots);
  // Both lists get text buffers because end_gui_pass() swaps them and each takes its turn as the
  // current one.
  for (auto* list : {&current_, &last_})
    for (GuiControl& c : *list) c.text.reserve(64);
}

// Stamps rise along the list as long as frame numbers do, so everything before the first recent
// record can go. At frame 10, records of frame 8 and earlier are erased and those of frame 9 stay;
// if none is recent, the list empties.
void RenderRecorder::begin_frame(long frame) {
  frame_ = frame;
  auto keep =
      std::find_if(records_.begin(), records_.end(), [frame](const RenderRecord& r) { return r.frame >= frame - 1; });
  records_.erase(records_.begin(), keep);
}

void RenderRecorder::record(RenderRecord r) {
  // Dropping the oldest at the limit keeps the size within the reserved capacity, so push_back
  // never reallocates.
  if (records_.size() == kMaxRecords) records_.erase(records_.begin());
  // The stamp is set here, overwriting whatever frame the caller left in the record.
  r.frame = frame_;
  records_.push_back(r);
}

// Leaves press_waiting_ alone, so a press requested between passes survives into this one.
void RenderRecorder::begin_gui_pass() {
  current_count_ = 0;
  press_served_ = false;
}

void RenderRecorder::end_gui_pass() {
  // Swapping keeps the slots and their text buffers. Entries of last_ beyond last_count_ are left
  // over from earlier passes, so readers must stop at that count.
  std::swap(current_, last_);
  last_count_ = current_count_;
  current_count_ = 0;
  if (press_waiting_) {
    // Cleared before the callback, so the callback may request another press for the next pass.
    // The label it receives refers to pending_press_, which such a request overwrites.
    press_waiting_ = false;
    if (on_press_outcome) on_press_outcome(press_context, pending_press_, press_served_);
  }
}

bool RenderRecorder::gui_control(GuiControl::Kind kind, platform::Rect rect, std::string_view text) {
  if (current_count_ == current_.size()) current_.emplace_back();
  GuiControl& c = current_[current_count_++];
  c.kind = kind;
  c.rect = rect;
  c.text.assign(text);
  // The press goes to the first button whose text matches exactly; later buttons with the same
  // label in that pass return false.
  if (kind == GuiControl::Kind::Button && press_waiting_ && !press_served_ && text == pending_press_) {
    press_served_ = true;
    return true;
  }
  return false;
}

// Holds one press at a time: a second request before the pass ends replaces the first, which then
// gets no outcome of its own.
void RenderRecorder::press_gui(std::string_view label) {
  pending_press_.assign(label);
  press_waiting_ = true;
  press_served_ = false;
}

void RenderRecorder::set_global(std::string_view name, platform::TextureRef texture) {
  for (auto& [n, t] : globals_) {
    if (n == name) {
      t = std::move(texture);
      return;
    }
  }
  globals_.emplace_back(std::string(name), std::move(texture));
}

platform::TextureRef RenderRecorder::global(std::string_view name) const {
  for (const auto& [n, t] : globals_)
    if (n == name) return t;
  return {};
}

// Any name succeeds: an unknown one gets a new shader, which is kept so that later calls return
// the same object.
std::shared_ptr<const platform::Shader> RenderRecorder::shader(std::string_view name) {
  if (auto it = shaders_.find(name); it != shaders_.end()) return it->second;
  auto made = std::make_shared<const platform::Shader>(std::string(name), 1);
  shaders_.emplace(std::string(name), made);
  return made;
}

namespace {
/// Material files refer to textures only; objects and templates are refused.
class TextureOnlyResolver final : public platform::RefResolver {
 public:
  explicit TextureOnlyResolver(AssetCache& assets) : assets_(assets) {}
  // refuse() returns nothing, so the comma expression sets the error and then yields the null
  // result.
  platform::GameObject* object(std::string_view ref, std::string& error) override { return refuse(ref, error), nullptr; }
  const platform::Prefab* prefab(std::string_view ref, std::string& error) override { return refuse(ref, error), nullptr; }
  std::shared_ptr<platform::AudioClip> clip(std::string_view ref, std::string& error) override {
    return refuse(ref, error), nullptr;
  }
  std::shared_ptr<const platform::Sprite> sprite(std::string_view ref, std::string& error) override {
    return refuse(ref, error), nullptr;
  }
  std::shared_ptr<platform::Texture> texture(std::string_view path, std::string& error) override;

 private:
  static void refuse(std::string_view ref, std::string& error) {
    error = "a material refers to textures only: " + std::string(ref);
  }
  AssetCache& assets_;
};

std::shared_ptr<platform::Texture> TextureOnlyResolver::texture(std::string_view path, std::string& error) {
  return assets_.texture(path, error);
}

}  // namespace

// Loaded materials are cached under the path as given and shared, so a change made through one
// pointer shows for every holder. Failures are not cached, and a later call tries the file again.
std::shared_ptr<platform::Material> RenderRecorder::material(std::string_view path, std::string& error) {
  if (auto it = materials_.find(path); it != materials_.end()) return it->second;
  // Scene data names the file: it must stay inside assets/.
  const std::filesystem::path rel = std::filesystem::path(path).lexically_normal();
  // Normalising first exposes hidden climbs: "a/../../b" becomes "../b" and is refused, while
  // "a/../b" becomes "b" and passes. The empty test must come first, since *rel.begin() needs an
  // element.
  if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") {
    error = "material path must lie under assets/: " + std::string(path);
    return nullptr;
  }
  std::ifstream in(assets_dir_ / rel);
  if (!in) {
    error = "no material file " + std::string(path);
    return nullptr;
  }
  // Exceptions are turned off, so malformed text comes back as a discarded value and is reported
  // through error.
  platform::Json data = platform::Json::parse(in, nullptr, false);
  if (data.is_discarded() || !data.is_object()) {
    error = "material " + std::string(path) + " is not a JSON object";
    return nullptr;
  }
  TextureOnlyResolver resolver(Engine::current().assets());
  auto made = platform::material_from_data(data, resolver, error);
  if (!made) {
    error = "material " + std::string(path) + ": " + error;
    return nullptr;
  }
  // A file that gives no name is known by its path.
  if (made->name.empty()) made->name = std::string(path);
  materials_.emplace(std::string(path), made);
  return made;
}

RenderRecorder& render_recorder() { return Engine::current().render(); }

}  // namespace engine
