// Eases read the material's current value each frame, so a change made mid-fade carries on from
// wherever the colour is; the table lookups compare against that current value.
#include "menu/change_colors.h"

#include "menu/mouse_orbit_improved.h"
#include "platform/gui.h"
#include "platform/input.h"
#include "platform/time.h"

namespace menu {

using platform::Color;
using platform::Material;

// Fades the car's paint and glow by moving material properties part of the way to stored targets
// on each update. start and the buttons drawn by on_gui set those targets, and choose_glow_targets
// replaces the glow pair while the cycle runs. The cycle and NextPaint use colors_equal to see
// whether a fade has ended, so neither moves on until the material practically shows a listed
// colour. The limit is on the squared distance: 1e-10 allows a gap of about 0.00001 in one
// component.
bool colors_equal(Color a, Color b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

namespace {

// Clamping keeps a slow frame from overshooting: at 8 * dt a 0.2 s frame gives 1.6, which becomes
// 1 and lands on the target.
Color lerp_clamped(Color a, Color b, float t) { return platform::lerp(a, b, platform::clamp01(t)); }

void ease_color(Material* m, const char* property, Color target, float t) {
  if (m) m->set_color(property, lerp_clamped(m->get_color(property), target, t));
}

void ease_float(Material* m, const char* property, float target, float t) {
  if (m) m->set_float(property, platform::lerp_clamped(m->get_float(property), target, t));
}

// Alpha is scaled too, so an opaque colour scaled by 0.3 comes out with alpha 0.3.
Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }

}  // namespace

void ChangeColors::start() {
  curIllum = 1.8f;
  colorPaint = front1;
  backcolorPaint = back1;
}

void ChangeColors::choose_glow_targets() {
  if (!lerpColors) {
    color = color2nd = defColor;
    return;
  }
  if (!illumMat) return;
  const Color now = illumMat->get_color("_IllumColor");
  struct Row {
    const Color* when;
    const Color* first;
    const Color* second;
  };
  // The second glow runs two colours ahead of the first: when the first reaches color2 it heads
  // for color3 and the second for color5. defColor enters the cycle as color1 does. Between
  // matches the targets stay as they were.
  const Row rows[] = {{&color1, &color2, &color4}, {&defColor, &color2, &color4}, {&color2, &color3, &color5},
                      {&color3, &color4, &color6}, {&color4, &color5, &color1}, {&color5, &color6, &color2},
                      {&color6, &color1, &color3}};
  // The first match wins, so the listed colours need to differ: were defColor equal to color3, its
  // row would send the cycle back to color2.
  for (const Row& row : rows) {
    if (colors_equal(now, *row.when)) {
      color = *row.first;
      color2nd = *row.second;
      return;
    }
  }
}

void ChangeColors::update() {
  const float dt = platform::Time::delta_time();
  ease_float(illumMat.get(), "_IllumAmount", curIllum, 2 * dt);
  ease_float(illumMat2.get(), "_IllumAmount", curIllum, dt);
  choose_glow_targets();
  ease_color(illumMat.get(), "_IllumColor", color, 6 * dt);
  ease_color(illumMat2.get(), "_IllumColor", color2nd, 6 * dt);
  ease_color(carpaint.get(), "_Color", colorPaint, 8 * dt);
  ease_color(carpaint.get(), "_BackColor", backcolorPaint, 4 * dt);
  // Taken from the target, not from what carpaint shows, so the three dimmed paints fade at their
  // own rate.
  const Color dim = scaled(colorPaint, 0.3f);
  for (Material* m : {paint1.get(), paint2.get(), paint3.get()}) ease_color(m, "_Color", dim, 2 * dt);
}

// Exact comparison works because curIllum is copied from min or max: with the defaults 1.8 goes to
// 1.2, then 2.0, then 1.2.
void ChangeColors::ToggleIllumination() { curIllum = curIllum == min ? max : min; }

void ChangeColors::NextPaint() {
  if (!carpaint) return;
  const Color now = carpaint->get_color("_Color");
  const Color* fronts[] = {&front1, &front2, &front3, &front4, &front5, &front6};
  const Color* backs[] = {&back1, &back2, &back3, &back4, &back5, &back6};
  // Looks up the front colour on show; of two equal fronts the lower index is found. The last pair
  // wraps to the first: (5 + 1) % 6 is 0.
  for (int i = 0; i < 6; ++i) {
    if (colors_equal(now, *fronts[i])) {
      colorPaint = *fronts[(i + 1) % 6];
      backcolorPaint = *backs[(i + 1) % 6];
      return;
    }
  }
}

void ChangeColors::on_gui() {
  const float h = static_cast<float>(platform::Screen::height());
  if (platform::Gui::button({10, h - 40, 140, 30}, "Illumination More/Less")) ToggleIllumination();
  if (platform::Gui::button({160, h - 40, 140, 30}, "Illumination Color")) lerpColors = !lerpColors;
  if (platform::Gui::button({310, h - 40, 140, 30}, "Car Paint Color")) NextPaint();
  platform::Gui::label({10, 10, 360, 30}, "Press Right-click to Rotate Camera(Scroll wheel to Zoom)");
  if (lerpColors) platform::Gui::label({10, 40, 360, 30}, "Illuminations-colors changing!");
  // Set on each GUI pass, so releasing the button switches the orbit camera off again.
  if (orbitCam) orbitCam->set_enabled(platform::Input::mouse_button(1));
}

AMB_REGISTER_COMPONENT(ChangeColors) {
  b.field("orbitCam", &ChangeColors::orbitCam);
  b.field("illumMat", &ChangeColors::illumMat);
  b.field("illumMat2", &ChangeColors::illumMat2);
  b.field("min", &ChangeColors::min);
  b.field("max", &ChangeColors::max);
  b.field("defColor", &ChangeColors::defColor);
  b.field("color1", &ChangeColors::color1);
  b.field("color2", &ChangeColors::color2);
  b.field("color3", &ChangeColors::color3);
  b.field("color4", &ChangeColors::color4);
  b.field("color5", &ChangeColors::color5);
  b.field("color6", &ChangeColors::color6);
  b.field("carpaint", &ChangeColors::carpaint);
  b.field("paint1", &ChangeColors::paint1);
  b.field("paint2", &ChangeColors::paint2);
  b.field("paint3", &ChangeColors::paint3);
  b.field("front1", &ChangeColors::front1);
  b.field("front2", &ChangeColors::front2);
  b.field("front3", &ChangeColors::front3);
  b.field("front4", &ChangeColors::front4);
  b.field("front5", &ChangeColors::front5);
  b.field("front6", &ChangeColors::front6);
  b.field("back1", &ChangeColors::back1);
  b.field("back2", &ChangeColors::back2);
  b.field("back3", &ChangeColors::back3);
  b.field("back4", &ChangeColors::back4);
  b.field("back5", &ChangeColors::back5);
  b.field("back6", &ChangeColors::back6);
  b.field("lerpColors", &ChangeColors::lerpColors);
  b.field("colorPaint", &ChangeColors::colorPaint);
  b.field("backcolorPaint", &ChangeColors::backcolorPaint);
  b.field("curIllum", &ChangeColors::curIllum);
  b.field("color", &ChangeColors::color);
  b.field("color2nd", &ChangeColors::color2nd);
}

}  // namespace menu
