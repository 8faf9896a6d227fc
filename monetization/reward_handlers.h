// What a completed rewarded video was for, and the screens that grant it. The dispatch knows reasons only:
// each screen names the reasons it grants once, and binds its grant while it is alive.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace monetization {

/// The reason stored under "Adsid" before a rewarded video is asked for.
enum class RewardReason : std::int32_t {
  FreeCash = 0,         // the free coins of the menu, or the daily calendar's doubling
  Revive = 1,           // one more try after a crash
  AmbulanceBuy = 2,     // the vehicle on show in the garage
  DoubleReward = 3,     // the mission reward, doubled
  SkipMission = 4,      // the level counted as delivered
  Coins1000 = 5,        // 1000 coins
  BuyByWatchVideo = 6,  // the vehicle on show, from its buy-by-video button
  Coins100 = 7,         // 100 coins
};

inline constexpr int kRewardReasonCount = 8;

/// The reason's number, as stored and logged.
constexpr int to_int(RewardReason reason) { return static_cast<int>(reason); }

/// A screen type that grants some reasons. Declared once at namespace scope in the screen's source, so a
/// grant in a scene without that screen can say which screen it needed.
class RewardOwner {
 public:
  RewardOwner(const char* name, std::initializer_list<RewardReason> reasons);
  RewardOwner(const RewardOwner&) = delete;
  RewardOwner& operator=(const RewardOwner&) = delete;

  const char* name() const { return name_; }
  bool owns(RewardReason reason) const { return (reasons_ >> to_int(reason)) & 1u; }

 private:
  const char* name_;
  std::uint32_t reasons_ = 0;
};

/// A live screen's grant for its owner's reasons. A member of the screen: it ends with the screen (or at
/// reset()), so the dispatch never calls into a destroyed one.
class RewardHandler {
 public:
  using Grant = std::function<void(RewardReason)>;

  RewardHandler() = default;
  ~RewardHandler() { reset(); }
  RewardHandler(const RewardHandler&) = delete;
  RewardHandler& operator=(const RewardHandler&) = delete;

  /// Makes `grant` the grant of every reason of `owner`; a screen bound later for a reason takes it over.
  void bind(const RewardOwner& owner, Grant grant);
  /// Gives up the reasons this handler still holds.
  void reset();

  void operator()(RewardReason reason) const { grant_(reason); }

 private:
  const RewardOwner* owner_ = nullptr;
  Grant grant_;
};

/// The handler bound for the reason now, or nullptr (none in this scene).
const RewardHandler* reward_handler(RewardReason reason);
/// The name of the screen that declared the reason, or nullptr when none did.
const char* reward_owner(RewardReason reason);

}  // namespace monetization
