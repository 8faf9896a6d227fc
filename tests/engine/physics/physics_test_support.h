// Small helpers shared by the physics world tests: a world with a ground, box makers, event views.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/physics/physics_world.h"
#include "platform/log.h"

namespace engine {

constexpr float kStep = 0.02f;

// One event without the user pointers, for readable comparisons.
struct Ev {
  ContactEvent::Kind kind;
  ColliderId a;
  ColliderId b;
  friend bool operator==(const Ev&, const Ev&) = default;
};

inline const char* kind_name(ContactEvent::Kind kind) {
  switch (kind) {
    case ContactEvent::Kind::TriggerEnter: return "TriggerEnter";
    case ContactEvent::Kind::TriggerStay: return "TriggerStay";
    case ContactEvent::Kind::TriggerExit: return "TriggerExit";
    case ContactEvent::Kind::CollisionEnter: return "CollisionEnter";
  }
  return "?";
}

inline std::ostream& operator<<(std::ostream& out, const Ev& e) {
  return out << kind_name(e.kind) << "(" << e.a << "," << e.b << ")";
}

inline bool is_trigger_event(ContactEvent::Kind kind) { return kind != ContactEvent::Kind::CollisionEnter; }

class PhysicsFixture : public ::testing::Test {
 protected:
  using Kind = ContactEvent::Kind;

  // A wide static floor whose top is at y = 0.
  ColliderId add_ground() {
    BoxDef def;
    def.half_extents = {50, 0.5f, 50};
    def.position = {0, -0.5f, 0};
    return world_.add_box(def);
  }

  ColliderId add(platform::Vec3 position, BodyKind kind, bool trigger = false,
                 platform::Vec3 half = {0.5f, 0.5f, 0.5f}, void* user = nullptr) {
    BoxDef def;
    def.half_extents = half;
    def.position = position;
    def.kind = kind;
    def.is_trigger = trigger;
    def.user = user;
    return world_.add_box(def);
  }

  std::vector<Ev> step() {
    world_.step(kStep);
    std::vector<Ev> out;
    for (const ContactEvent& e : world_.events()) out.push_back({e.kind, e.a, e.b});
    return out;
  }

  // Steps n times and returns every event of those steps.
  std::vector<Ev> steps(int n) {
    std::vector<Ev> out;
    for (int i = 0; i < n; ++i) {
      std::vector<Ev> events = step();
      out.insert(out.end(), events.begin(), events.end());
    }
    return out;
  }

  platform::Vec3 position(ColliderId id) const {
    platform::Vec3 p;
    platform::Quat q;
    world_.pose(id, p, q);
    return p;
  }

  PhysicsWorld world_;
};

inline int count_kind(const std::vector<Ev>& events, ContactEvent::Kind kind) {
  int n = 0;
  for (const Ev& e : events) n += e.kind == kind;
  return n;
}

// Collects log lines for the duration of a test.
class CapturedLog : public platform::LogSink {
 public:
  CapturedLog() { previous_ = platform::set_log_sink(this); }
  ~CapturedLog() override { platform::set_log_sink(previous_); }
  void write(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;

 private:
  platform::LogSink* previous_ = nullptr;
};

}  // namespace engine
