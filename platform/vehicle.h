// Driving: the driver's controls as one command, and the four-wheeled vehicle that drives by them.
#pragma once

#include "platform/reflect.h"

namespace engine {
class Vehicles;
}  // namespace engine

namespace platform {

/// Who drives: each device (and the autopilot) writes the driver input under its own name.
enum class DriverSource { None, Keyboard, Gamepad, Touch, Autopilot };

struct DriverCommand {
  float throttle = 0;  // 0..1 forward drive
  float brake = 0;     // 0..1; held while stopped, it backs the vehicle up
  float steer = 0;     // -1 full left .. 1 full right
  bool handbrake = false;
  /// Nothing pressed.
  bool idle() const { return throttle == 0 && brake == 0 && steer == 0 && !handbrake; }
  friend bool operator==(const DriverCommand&, const DriverCommand&) = default;
};

/// The one set of driver controls of the run. Keyboard, gamepad, on-screen controls and the autopilot all
/// submit here every frame and the device used last wins: a device takes the wheel when its report changes
/// to something pressed (or when nobody drives), and keeps it until it reports idle. A device merely held
/// as it was, or resting, never takes the wheel from another, so two sources never fight.
class DriverInput {
 public:
  void submit(DriverSource source, const DriverCommand& command) {
    DriverCommand& last = last_[static_cast<int>(source)];
    const bool changed = !(command == last);
    last = command;
    if (source == source_) {
      command_ = command;
      if (command.idle()) source_ = DriverSource::None;
      return;
    }
    if (command.idle() || (!changed && source_ != DriverSource::None)) return;
    source_ = source;
    command_ = command;
  }
  const DriverCommand& command() const { return command_; }
  DriverSource source() const { return source_; }
  void reset() { *this = DriverInput(); }

 private:
  static constexpr int kSources = static_cast<int>(DriverSource::Autopilot) + 1;
  DriverCommand command_;
  DriverSource source_ = DriverSource::None;
  DriverCommand last_[kSources];
};

/// The driver input of this run (cleared when the game stops).
DriverInput& driver_input();

/// A four-wheeled raycast vehicle on its object's rigid body and box collider: suspension, engine, brakes,
/// steering and handbrake. With `driven` set it obeys the driver input every physics step. Kinematic bodies
/// and bodies placed by code stay where they are put.
class Vehicle : public Component {
  AMB_COMPONENT(Vehicle)
 public:
  /// Top speed in m/s.
  float max_speed = 22.0f;
  /// Drive force of the rear wheels at full throttle, in newtons.
  float engine_force = 9000.0f;
  /// Brake impulse per wheel at full brake.
  float brake_force = 150.0f;
  /// Tyre friction: higher holds the road better in turns.
  float grip = 1.6f;
  /// Steering lock in degrees at a standstill (it narrows with speed).
  float max_steer = 32.0f;
  float wheel_radius = 0.42f;
  float suspension_rest = 0.4f;
  float suspension_stiffness = 22.0f;
  /// Follows the driver input; off for vehicles driven by nothing.
  bool driven = true;

  /// Signed speed along the vehicle's heading, m/s.
  float forward_speed() const;
  /// Wheels touching the ground after the last step (0 to 4).
  int wheels_on_ground() const;
  /// Its up axis points below the horizon.
  bool upside_down() const;
  /// Stops all its motion (after it was put somewhere by code).
  void stop_motion();

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;


 private:
  friend class engine::Vehicles;
  // Filled in by the engine after each physics step.
  float speed_ = 0;
  int grounded_ = 0;
};

}  // namespace platform
