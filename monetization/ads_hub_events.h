// A scene's link to the live ad hub's event operations, for the scene's buttons to press.
#pragma once

#include "platform/reflect.h"

namespace monetization {

/// The hub survives scene changes, and the copy a scene file brings along is destroyed as it loads, so a
/// button cannot point at the hub itself: it points here, and each operation goes on to the live hub.
class AdsHubEvents : public platform::Component {
  AMB_COMPONENT(AdsHubEvents)
 public:
  void OpenGarageEventLog();
  void OpenShopEventLog();
  /// The level about to start: the stored "LevelNo" plus 1.
  void MissionOrLevelStartedEventLog();
  void PauseEventLog();
  void BackToMenuFromPauseEventLog();
  void BackToMenuFromMissionResultEventLog();
  void NextFromMissionResultEventLog();
};

}  // namespace monetization
