// The garage showcase's paint changer: eased paint and glow colours, a glow colour cycle, and the
// on-screen buttons that drive them; holding the right mouse button hands the view to the orbit camera.
#pragma once

#include <memory>

#include "platform/material.h"
#include "platform/reflect.h"

namespace menu {

class MouseOrbitImproved;

/// The engine's colour comparison: equal when the squared differences of the four components sum
/// below 1e-10, which an eased colour reaches after enough frames.
bool colors_equal(platform::Color a, platform::Color b);

/// Every frame eases the glow materials towards `curIllum` and their cycle colours, and the paint
/// materials towards the chosen paint pair; the GUI pass draws three buttons and two labels.
class ChangeColors : public platform::Component {
  AMB_COMPONENT(ChangeColors)
 public:
  MouseOrbitImproved* orbitCam = nullptr;
  std::shared_ptr<platform::Material> illumMat, illumMat2;
  float min = 1.2f;
  float max = 2.0f;
  platform::Color defColor;
  platform::Color color1, color2, color3, color4, color5, color6;
  std::shared_ptr<platform::Material> carpaint;
  std::shared_ptr<platform::Material> paint1, paint2, paint3;
  platform::Color front1, front2, front3, front4, front5, front6;
  platform::Color back1, back2, back3, back4, back5, back6;
  bool lerpColors = false;

  // Targets the materials ease towards.
  platform::Color colorPaint, backcolorPaint;
  float curIllum = 0;
  platform::Color color, color2nd;

  void start() override;
  void update() override;
  void on_gui() override;

  /// "Illumination More/Less": the first press after start goes to `min` (1.8 is neither limit).
  void ToggleIllumination();
  /// "Car Paint Color": the pair after the one the paint shows now; nothing while it still fades.
  void NextPaint();

 private:
  void choose_glow_targets();
};

}  // namespace menu
