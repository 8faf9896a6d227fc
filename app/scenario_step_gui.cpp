// The scenario step that presses an immediate-mode GUI button, as a player's click would.
#include "app/scenario_kinds.h"
#include "engine/render_model/render_recorder.h"

namespace app {

bool ScenarioRunner::run_gui_step(const nlohmann::json& step) {
  if (!step["gui"].is_string()) return fail_step("gui is a button's label: " + step.dump());
  const std::string label = step["gui"].get<std::string>();
  engine::RenderRecorder& rec = host_->engine().render();
  // The press lands in the next GUI pass; its outcome is traced when that pass ends.
  rec.press_context = this;
  rec.on_press_outcome = [](void* self, const std::string& pressed_label, bool pressed) {
    static_cast<ScenarioRunner*>(self)->trace(
        "press", {{"gui", pressed_label}, {"result", pressed ? "pressed" : "nothing"},
                  {"why", pressed ? "" : "no such button in the GUI pass"}});
  };
  rec.press_gui(label);
  trace("press", {{"gui", label}, {"result", "queued"}});
  return true;
}

void add_gui_steps(StepTable& t) {
  t.add("gui", [](Step& s) { return s.runner.run_gui_step(s.step); });
}

}  // namespace app
