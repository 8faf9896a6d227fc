// References of scenario scripts (#Tag, /Path, Type.field, Type?field=value, /2, /Name, /..).
#pragma once

#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "platform/reflect.h"

namespace app {

/// Finds objects and components of the running game the way scenario scripts name them.
class ScenarioRefs final : public platform::RefResolver {
 public:
  explicit ScenarioRefs(engine::Engine& engine) : engine_(engine) {}

  /// The object a REF names; nullptr with error set when it names none (or several).
  platform::GameObject* object(std::string_view ref, std::string& error) override;
  /// The component of a type ("_UIManager"), by the REF rules for types.
  platform::Component* component(std::string_view type, std::string& error);
  /// A component and one of its fields from "Type.field" or "Type.list[i]" (index -1 when none).
  bool field(std::string_view ref, platform::Component*& component, const platform::FieldInfo*& field, int& index,
             std::string& error);

  const platform::Prefab* prefab(std::string_view path, std::string& error) override;
  std::shared_ptr<platform::AudioClip> clip(std::string_view path, std::string& error) override;
  std::shared_ptr<const platform::Sprite> sprite(std::string_view path, std::string& error) override;
  std::shared_ptr<platform::Texture> texture(std::string_view path, std::string& error) override;

 private:
  platform::GameObject* base(std::string_view ref, std::string& error);
  platform::GameObject* walk(platform::GameObject* current, std::string_view ref, std::size_t pos, std::string& error);
  engine::Engine& engine_;
};

}  // namespace app
