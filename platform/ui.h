// User-interface widgets: one model for headless runs and the windowed game.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect.h"

namespace platform {

struct Sprite;
class Texture;

/// The listener component name that acts on the target object itself: "GameObject" with
/// op "SetActive" and arg true or false (without arg it toggles).
inline constexpr std::string_view kObjectListener = "GameObject";

/// A press listener set in scene data: call `op` of the `component` on `target`.
struct ButtonBinding {
  GameObject* target = nullptr;
  std::string component;
  std::string op;
  std::optional<Json> arg;
};

/// Anchored rectangle of a widget.
class RectTransform : public Component {
  AMB_COMPONENT(RectTransform)
 public:
  Vec2 anchored_position;
  Vec2 size_delta{100, 100};
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
};

/// Something drawn with a colour.
class Graphic : public Component {
 public:
  Color color;
  bool raycast_target = true;
};

class Text : public Graphic {
  AMB_COMPONENT(Text)
 public:
  std::string text;
  int font_size = 14;
  /// Shown in the current language: `text` is looked up by its English form once it is set, on a
  /// language change and whenever the game writes a new English text into it (before the frame is
  /// drawn). Off for texts that must stay as written (names, numbers from outside).
  bool localize = true;
  /// Kept by the localization service: the English form of `text` and what it last wrote there.
  std::string source_text;
  std::string shown_text;

  /// Joins and leaves the localization service.
  Text();
  ~Text() override;
};

class Image : public Graphic {
  AMB_COMPONENT(Image)
 public:
  enum class Kind { Simple, Sliced, Tiled, Filled };
  std::shared_ptr<const Sprite> sprite;
  Kind kind = Kind::Simple;
  float fill_amount = 1.0f;
};

class RawImage : public Graphic {
  AMB_COMPONENT(RawImage)
 public:
  std::shared_ptr<Texture> texture;
};

/// A group that fades and locks every widget below it.
class CanvasGroup : public Component {
  AMB_COMPONENT(CanvasGroup)
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocks_raycasts = true;
};

/// A control the player can use; locked by its own flag or by a group above it.
class Selectable : public Component {
 public:
  bool interactable = true;
  /// Usable: active, enabled, interactable, and no group above it locks it.
  bool is_interactable() const;
};

class Button : public Selectable {
  AMB_COMPONENT(Button)
 public:
  std::vector<ButtonBinding> onClick;
  /// A finger (or the mouse button) going down on the button and coming up again: for controls
  /// that act while held, such as the minimap's zoom.
  std::vector<ButtonBinding> onPointerDown;
  std::vector<ButtonBinding> onPointerUp;
  /// Adds a press listener from code (after the scene-data ones).
  void add_listener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  /// Drops the listeners added from code (the scene-data ones stay).
  void remove_all_listeners() { listeners_.clear(); }
  /// Runs the press listeners, as a click does once the control is selected.
  void invoke_press();
  /// Runs the pointer-down listeners.
  void invoke_pointer_down();
  /// Runs the pointer-up listeners.
  void invoke_pointer_up();

 private:
  std::vector<std::function<void()>> listeners_;
};

class Slider : public Selectable {
  AMB_COMPONENT(Slider)
 public:
  float min_value = 0;
  float max_value = 1;
  bool whole_numbers = false;
  /// Called with the new value when it changes (op takes one float argument).
  std::vector<ButtonBinding> onValueChanged;
  float value = 0;
  /// Sets the value, clamped (and rounded with whole_numbers), and tells the listeners when it changed.
  void set_value(float v);
};

class Toggle : public Selectable {
  AMB_COMPONENT(Toggle)
 public:
  std::vector<ButtonBinding> onValueChanged;
  bool is_on = true;
  /// Switches the toggle and tells the listeners when it changed.
  void set_is_on(bool on);
};

class Scrollbar : public Selectable {
  AMB_COMPONENT(Scrollbar)
 public:
  float value = 0;
  float size = 0.2f;
};

/// The control selected last (by a press), or nullptr; none once its object is destroyed or its scene unloads.
GameObject* selected_object();
/// Makes an object the selected control (nullptr: none).
void set_selected_object(GameObject* object);

/// Runs scene-data listeners; an argument from the listener overrides `value`. None run while a scene
/// or template is being built from its file.
void run_bindings(const std::vector<ButtonBinding>& bindings, const Json* value);

template <>
struct Codec<ButtonBinding> {
  static std::string decode(const Json& j, ButtonBinding& v, RefResolver& r);
  static Json encode(const ButtonBinding& v);
  static GameObject* target(const ButtonBinding& v, int) { return v.target; }
};

template <>
struct Codec<std::shared_ptr<const Sprite>> {
  static std::string decode(const Json& j, std::shared_ptr<const Sprite>& v, RefResolver& r);
  static Json encode(const std::shared_ptr<const Sprite>& v);
};

template <>
struct Codec<std::shared_ptr<Texture>> {
  static std::string decode(const Json& j, std::shared_ptr<Texture>& v, RefResolver& r);
  static Json encode(const std::shared_ptr<Texture>& v);
};

}  // namespace platform
