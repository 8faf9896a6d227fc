// A person drives every level to the patient and on to the hospital before the timer runs out, once
// with the keyboard and once with a gamepad. The game runs in its window (Xvfb, Mesa's software GL)
// and hears only what a person's devices say: key events, and a virtual game controller's stick,
// triggers and buttons, all through SDL's own event queue. The person is a small driver here that
// looks at the route (the route agent's path), the ambulance and the traffic in front of it, and
// presses keys or moves the stick; it never touches the game's driver input. The virtual controller
// also shows that its stick, triggers and buttons reach the game past their dead zones.
//
// Frames advance by a fixed step without waiting for the clock, at a small window size and the
// lowest quality, so the drive takes seconds, not the minutes it takes on the road.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "app/game_host.h"
#include "core/settings_keys.h"
#include "engine/core/world.h"
#include "engine/window/game_window.h"
#include "gameplay/agent_path.h"
#include "gameplay/autopilot.h"
#include "gameplay/chosen_vehicle.h"
#include "gameplay/on_screen_controls.h"
#include "gameplay/player.h"
#include "gameplay/ui_manager.h"
#include "platform/navigation.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::Vec3;

constexpr float kFrame = 1.0f / 30.0f;  // s of game time per frame: a person reacts about this often
constexpr int kDrawEvery = 3;           // frames between two drawn pictures (the window still shows them)
constexpr int kLevels = 3;              // the level layouts there are; later levels repeat them

// What the person wants from the car this moment.
struct Wish {
  float throttle = 0, brake = 0, steer = 0;
  bool handbrake = false;
};

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

float turn_between(Vec3 a, Vec3 b) {
  const float la = a.length(), lb = b.length();
  if (la < 1e-3f || lb < 1e-3f) return 0;
  return std::acos(std::clamp(platform::dot(a, b) / (la * lb), -1.0f, 1.0f));
}

platform::GameObject* zone() {
  if (platform::GameObject* pick = platform::find_with_tag("PickPatient")) return pick;
  return platform::find_with_tag("ParkPos");
}

// The person at the wheel: follows the route's corners, slows for bends and for traffic ahead, steers
// round a car in the way, backs up when stuck, and stops in the zone until the bar is full.
class Person {
 public:
  Wish look(float dt) {
    platform::Transform* car = gameplay::chosen_vehicle();
    auto* vehicle = car ? car->game_object().get_component<platform::Vehicle>() : nullptr;
    auto* body = car ? car->game_object().get_component<platform::Rigidbody>() : nullptr;
    const gameplay::_Player* player = car ? car->game_object().get_component<gameplay::_Player>() : nullptr;
    platform::GameObject* goal = zone();
    Wish w;
    if (!vehicle || !goal || (body && body->kinematic) || (player && player->fillbaramount > 0)) {
      stuck_ = reversing_ = 0;
      if (vehicle && std::abs(vehicle->forward_speed()) > 0.5f) w.brake = 1;
      w.handbrake = true;
      return w;
    }
    const Vec3 at = car->position();
    const Vec3 goal_at = goal->transform().position();
    const float to_goal = platform::distance(flat(at), flat(goal_at));
    Vec3 target = goal_at;
    float bend = 0, to_bend = to_goal;
    platform::NavMeshAgent* agent = gameplay::AgentPath::instance ? gameplay::AgentPath::instance->agent : nullptr;
    if (to_goal > 25 && agent && agent->has_path()) {
      const std::span<const Vec3> corners = agent->corners();
      for (std::size_t i = 1; i < corners.size(); ++i) {
        if (platform::distance(flat(corners[i]), flat(at)) < 8 && i + 1 < corners.size()) continue;
        target = corners[i];
        to_bend = platform::distance(flat(corners[i]), flat(at));
        if (i + 1 < corners.size()) bend = turn_between(flat(corners[i] - at), flat(corners[i + 1] - corners[i]));
        break;
      }
    }
    const Vec3 local = car->rotation().inverse().rotate(target - at);
    float error = std::atan2(local.x, local.z);
    const float dodge = traffic_ahead(*car);
    if (dodge != 0) error = std::clamp(error + dodge, -1.0f, 1.0f);
    const float speed = vehicle->forward_speed();
    if (reversing_ > 0) {
      reversing_ -= dt;
      w.brake = 1;
      w.steer = error > 0 ? -1.0f : 1.0f;
      return w;
    }
    float wanted = 14;
    if (bend > 0.5f) wanted = std::min(wanted, 6 + std::max(0.0f, to_bend - 10) * 0.4f);
    if (std::abs(error) > 0.5f) wanted = std::min(wanted, 6.0f);
    if (dodge != 0) wanted = std::min(wanted, 5.0f);
    wanted = std::min(wanted, std::sqrt(2 * 3.5f * std::max(0.0f, to_goal - 1.5f)));
    const bool stop_here = to_goal < 2.0f;
    if (stop_here || wanted < 0.3f) {
      if (speed > 0.5f) w.brake = 1;
      w.handbrake = speed <= 0.5f;
    } else if (speed < wanted) {
      w.throttle = std::clamp((wanted - speed) * 0.5f + 0.3f, 0.0f, 1.0f);
    } else if (speed > wanted + 1.5f) {
      w.brake = std::clamp((speed - wanted) * 0.3f, 0.0f, 1.0f);
    }
    w.steer = std::clamp(error * 1.8f, -1.0f, 1.0f);
    stuck_ = w.throttle > 0 && std::abs(speed) < 0.5f ? stuck_ + dt : 0.0f;
    if (stuck_ > 2) {
      stuck_ = 0;
      reversing_ = 1.5f;
    }
    return w;
  }

 private:
  // A car in the way within 14 m: the heading change that passes it on its far side, or 0.
  static float traffic_ahead(const platform::Transform& car) {
    const auto* box = car.game_object().get_component<platform::BoxCollider>();
    const Vec3 half = box ? box->size * 0.5f : Vec3{1, 1, 2.5f};
    const platform::Quat r = car.rotation();
    const Vec3 forward = r.rotate({0, 0, 1});
    const Vec3 nose = car.position() + forward * (half.z + 0.3f) + r.rotate({0, -half.y * 0.5f, 0});
    bool left = false, right = false;
    float side = 0;
    for (int i = 0; i < 2; ++i) {
      const Vec3 from = nose + r.rotate({i == 0 ? -half.x : half.x, 0, 0});
      const auto hit = platform::line_cast(from, from + forward * 14.0f);
      if (!hit || !hit->collider || hit->collider->game_object().tag() != "TrafficCar") continue;
      (i == 0 ? left : right) = true;
      side = r.inverse().rotate(hit->collider->transform().position() - car.position()).x;
    }
    if (!left && !right) return 0;
    if (left != right) return left ? 0.7f : -0.7f;
    return side > 0 ? -0.7f : 0.7f;
  }

  float stuck_ = 0, reversing_ = 0;
};

// A device in the person's hands: turns a wish into the events that device sends.
class Hands {
 public:
  virtual ~Hands() = default;
  virtual void act(const Wish& w) = 0;
  virtual platform::DriverSource source() const = 0;
};

// Keys are on or off: a wish for part throttle or part steering becomes a key held for that share of
// the frames (a person taps the key).
class Keyboard : public Hands {
 public:
  void act(const Wish& w) override {
    key(SDLK_UP, share(throttle_, w.throttle));
    key(SDLK_DOWN, share(brake_, w.brake));
    const float steer = share(steer_, w.steer);
    key(SDLK_RIGHT, steer > 0);
    key(SDLK_LEFT, steer < 0);
    key(SDLK_SPACE, w.handbrake);
  }
  platform::DriverSource source() const override { return platform::DriverSource::Keyboard; }
  ~Keyboard() override {
    for (SDL_Keycode k : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE}) key(k, false);
  }

 private:
  // Sigma-delta: on or off now so that the frames average out at the wish. Returns -1, 0 or 1.
  static float share(float& carried, float wish) {
    carried += wish;
    const float now = carried > 0.5f ? 1.0f : carried < -0.5f ? -1.0f : 0.0f;
    carried -= now;
    return now;
  }
  void key(SDL_Keycode code, bool down) {
    bool& held = code == SDLK_UP ? up_ : code == SDLK_DOWN ? down_ : code == SDLK_LEFT ? left_ : code == SDLK_RIGHT ? right_ : space_;
    if (held == down) return;
    held = down;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = code;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
    SDL_PushEvent(&e);
  }
  float throttle_ = 0, brake_ = 0, steer_ = 0;
  bool up_ = false, down_ = false, left_ = false, right_ = false, space_ = false;
};

// A virtual game controller: the stick and the triggers move as far as the wish, the X button holds
// the handbrake. SDL turns the virtual device's state into controller events itself.
class Gamepad : public Hands {
 public:
  Gamepad() {
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    // Triggers rest at the bottom of their travel.
    trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  }
  ~Gamepad() override {
    if (joystick_) SDL_JoystickClose(joystick_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
  }
  bool attached() const { return joystick_ != nullptr; }
  void act(const Wish& w) override {
    if (!joystick_) return;
    // Beyond the stick's dead zone the wheel turns with the stick; a person pushes past the zone.
    const float steer = w.steer == 0 ? 0.0f : std::copysign(0.12f + 0.88f * std::abs(w.steer), w.steer);
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(steer * 32767));
    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, w.throttle == 0 ? 0 : 0.05f + 0.95f * w.throttle);
    trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, w.brake == 0 ? 0 : 0.05f + 0.95f * w.brake);
    SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_X, w.handbrake ? 1 : 0);
  }
  platform::DriverSource source() const override { return platform::DriverSource::Gamepad; }
  void stick(float x) {
    if (joystick_) SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x * 32767));
  }
  void button(SDL_GameControllerButton b, bool down) {
    if (joystick_) SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
  }
  // A trigger's raw axis spans the whole range; the controller reads its bottom as 0.
  void trigger(SDL_GameControllerAxis axis, float amount) {
    if (joystick_)
      SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(std::lround(-32768.0 + 65535.0 * amount)));
  }

 private:
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

engine::GameWindow* g_window = nullptr;

struct Result {
  double to_patient = -1, to_hospital = -1;
  int timer = 0;
  float time_left = 0;
};

class LevelDrive : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
    static engine::GameWindow window;
    std::string error;
    engine::WindowOptions options;
    options.vsync = false;
    options.width = 320;
    options.height = 180;
    if (window.open(options, {}, error)) g_window = &window;
    else ADD_FAILURE() << "no window: " << error;
  }
  void SetUp() override {
    if (!g_window) GTEST_SKIP() << "no display (the window tests run through tools/window-test.sh)";
  }
  void TearDown() override {
    if (host_) host_->stop();
  }

  void frame(Hands* hands, const Wish& wish) {
    if (hands) hands->act(wish);
    g_window->pump(host_->engine(), true);
    host_->frame(kFrame);
    if (++frames_ % kDrawEvery == 0) {
      g_window->render(host_->engine(), 1);
      g_window->present();
    }
  }
  double now() const { return host_->engine().clock().time; }
  template <class T>
  T* find() {
    T* found = nullptr;
    host_->engine().world().visit([&](platform::GameObject& o) {
      found = o.get_component<T>();
      return found == nullptr;
    });
    return found;
  }

  // Plays one level with these hands from the mission's start to the delivery.
  Result drive(int level, Hands& hands) {
    Result r;
    if (host_) host_->stop();
    host_.reset();
    app::HostConfig config;
    config.assets_dir = AMB_ASSETS_DIR;
    config.data_dir = data_.path();
    config.internet = false;
    host_ = std::make_unique<app::GameHost>(config);
    keys::kLevelNo.set(level);
    keys::kGameOver.set("");
    platform::SettingsStore::set_int("WeaponNo", 0);
    host_->device().set_quality_level(0);
    host_->device().set_shadows(false);
    if (!host_->start("GamePlay")) {
      ADD_FAILURE() << "level " << level + 1 << " did not start";
      return r;
    }
    const std::string name = "level " + std::to_string(level + 1);
    // The accident cut-scene: the person waits with the hands off.
    const double opened = now();
    while (!platform::find_with_tag("PickPatient") && now() - opened < 15) frame(nullptr, {});
    if (!platform::find_with_tag("PickPatient")) {
      ADD_FAILURE() << name << ": the pick-up zone never opened";
      return r;
    }
    auto* ui = gameplay::_UIManager::instance;
    r.timer = ui ? ui->leveltime : 0;
    const auto* pilot = find<gameplay::Autopilot>();
    EXPECT_TRUE(pilot && !pilot->enabled()) << name << ": the autopilot must stay off";
    const auto* controls = find<gameplay::OnScreenControls>();
    EXPECT_NE(controls, nullptr);
    Person person;
    const double started = now();
    int frames = 0, by_hands = 0, controls_shown = 0;
    auto drive_until = [&](auto done, double limit) {
      // The run ends early if it fails (time up, a crash): the mission display stops its countdown.
      while (!done() && now() - started < limit && !(ui && ui->onetimecheckComFailed)) {
        frame(&hands, person.look(kFrame));
        ++frames;
        if (platform::driver_input().source() == hands.source()) ++by_hands;
        if (controls && controls->pedals_shown) ++controls_shown;
        if (std::getenv("AMB_DRIVE_TRACE") && frames % 60 == 0) trace();
      }
      return done();
    };
    const bool loaded = drive_until([] { return platform::find_with_tag("PickPatient") == nullptr; }, r.timer);
    if (!loaded) {
      ADD_FAILURE() << name << ": the patient was not loaded in time";
      return r;
    }
    r.to_patient = now() - started;
    const bool delivered = drive_until([] { return keys::kGameOver.get() == keys::kLevelCompleted; }, r.timer + 15.0);
    if (!delivered) {
      ADD_FAILURE() << name << ": not delivered to the hospital before the timer (" << keys::kGameOver.get() << ")";
      return r;
    }
    r.to_hospital = now() - started;
    r.time_left = ui ? ui->time : 0;
    EXPECT_GT(r.time_left, 0) << name << ": delivered after the timer ran out";
    // The result screen follows with its offer to double the pay.
    const double arrived = now();
    while (!(ui->DoubleRewardPanel && ui->DoubleRewardPanel->active_in_hierarchy()) && now() - arrived < 10)
      frame(&hands, {});
    EXPECT_TRUE(ui->DoubleRewardPanel && ui->DoubleRewardPanel->active_in_hierarchy()) << name << ": no result screen";
    // The person's device drove, and the on-screen pedals kept out of the way.
    EXPECT_GT(by_hands, frames / 2) << name << ": the device drove in only " << by_hands << " of " << frames << " frames";
    EXPECT_LT(controls_shown, 5) << name << ": the on-screen controls stayed up while the device drove";
    std::printf("%s with the %s: patient loaded after %.1f s, delivered after %.1f s, %.1f s of %d s left\n",
                name.c_str(), hands.source() == platform::DriverSource::Keyboard ? "keyboard" : "gamepad", r.to_patient,
                r.to_hospital, r.time_left, r.timer);
    std::fflush(stdout);
    host_->stop();
    host_.reset();
    return r;
  }

  // Where the person is (AMB_DRIVE_TRACE=1 prints it every two seconds).
  void trace() {
    const platform::Transform* car = gameplay::chosen_vehicle();
    const platform::GameObject* goal = zone();
    const auto* vehicle = car ? car->game_object().get_component<platform::Vehicle>() : nullptr;
    const Vec3 p = car ? car->position() : Vec3{};
    const Vec3 g = goal ? goal->transform().position() : Vec3{};
    std::printf("  t %.1f car (%.1f, %.1f, %.1f) %.1f m/s, goal %s (%.1f, %.1f), driver %d, steer %.2f throttle %.2f\n",
                now(), p.x, p.y, p.z, vehicle ? vehicle->forward_speed() : 0.0f, goal ? goal->tag().c_str() : "none", g.x,
                g.z, static_cast<int>(platform::driver_input().source()), platform::driver_input().command().steer,
                platform::driver_input().command().throttle);
  }

  test::TempFolder data_;
  std::unique_ptr<app::GameHost> host_;
  long frames_ = 0;
};

TEST_F(LevelDrive, keyboard_drives_every_level_to_the_patient_and_the_hospital) {
  for (int level = 0; level < kLevels; ++level) {
    Keyboard keyboard;
    const Result r = drive(level, keyboard);
    EXPECT_GT(r.to_hospital, 0) << "level " << level + 1;
  }
}

TEST_F(LevelDrive, gamepad_drives_every_level_to_the_patient_and_the_hospital) {
  for (int level = 0; level < kLevels; ++level) {
    Gamepad pad;
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    // SDL reports the new controller; the window opens it as a player plugging one in.
    for (int i = 0; i < 3; ++i) SDL_PumpEvents();
    const Result r = drive(level, pad);
    EXPECT_GT(r.to_hospital, 0) << "level " << level + 1;
  }
}

TEST_F(LevelDrive, gamepad_stick_triggers_and_buttons_reach_the_game_past_their_dead_zones) {
  engine::InputArbiter& arbiter = g_window->input();
  auto deliver = [&] {
    SDL_Event e;
    while (SDL_PollEvent(&e)) arbiter.handle(e, g_window->draw_list());
  };
  struct Case {
    const char* name;
    float stick, right_trigger, left_trigger;
    bool dpad_left, x;
    float steer, throttle, brake;
    bool handbrake;
  };
  const Case cases[] = {
      {"at rest", 0, 0, 0, false, false, 0, 0, 0, false},
      {"a stick barely off centre steers nothing", 0.1f, 0, 0, false, false, 0, 0, 0, false},
      {"past the dead zone the wheel turns from 0", 0.56f, 0, 0, false, false, 0.5f, 0, 0, false},
      {"full left", -1, 0, 0, false, false, -1, 0, 0, false},
      {"the d-pad steers full", 0.56f, 0, 0, true, false, -1, 0, 0, false},
      {"half throttle", 0, 0.525f, 0, false, false, 0, 0.5f, 0, false},
      {"full brake and the handbrake", 0, 0, 1, false, true, 0, 0, 1, true},
  };
  {
    Gamepad pad;
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    deliver();
    EXPECT_TRUE(arbiter.gamepad().connected) << "the window did not open the plugged-in controller";
    for (const Case& c : cases) {
      pad.stick(c.stick);
      pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, c.right_trigger);
      pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, c.left_trigger);
      pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, c.dpad_left);
      pad.button(SDL_CONTROLLER_BUTTON_X, c.x);
      deliver();
      const platform::GamepadState state = arbiter.gamepad();
      EXPECT_NEAR(state.steer, c.steer, 0.01f) << c.name;
      EXPECT_NEAR(state.throttle, c.throttle, 0.01f) << c.name;
      EXPECT_NEAR(state.brake, c.brake, 0.01f) << c.name;
      EXPECT_EQ(state.handbrake, c.handbrake) << c.name;
    }
    EXPECT_EQ(arbiter.last_device(), platform::InputDevice::Gamepad);
  }
  // Unplugged while held: nothing stays pressed.
  deliver();
  EXPECT_FALSE(arbiter.gamepad().connected);
  EXPECT_EQ(arbiter.gamepad().brake, 0.0f);
}

}  // namespace
