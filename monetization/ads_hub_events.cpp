// Forwards a scene's analytics buttons to the live hub.
#include "monetization/ads_hub_events.h"

#include "core/settings_keys.h"
#include "monetization/ads_loader.h"

namespace monetization {

// Passes each button press on to the hub that AdsLoader::instance points at in that moment. The
// pointer is looked up on every call, so this component holds nothing that goes stale when the hub
// changes, and a press with no live hub does nothing. The operations are registered by name at the
// end.
void AdsHubEvents::OpenGarageEventLog() {
  if (AdsLoader::instance) AdsLoader::instance->OpenGarageEventLog();
}
void AdsHubEvents::OpenShopEventLog() {
  if (AdsLoader::instance) AdsLoader::instance->OpenShopEventLog();
}
void AdsHubEvents::MissionOrLevelStartedEventLog() {
  // A stored 4 is passed on as 5. The setting is read only when a hub is live.
  if (AdsLoader::instance) AdsLoader::instance->MissionOrLevelStartedEventLog(keys::kLevelNo.get() + 1);
}
void AdsHubEvents::PauseEventLog() {
  if (AdsLoader::instance) AdsLoader::instance->PauseEventLog();
}
void AdsHubEvents::BackToMenuFromPauseEventLog() {
  if (AdsLoader::instance) AdsLoader::instance->BackToMenuFromPauseEventLog();
}
void AdsHubEvents::BackToMenuFromMissionResultEventLog() {
  if (AdsLoader::instance) AdsLoader::instance->BackToMenuFromMissionResultEventLog();
}
void AdsHubEvents::NextFromMissionResultEventLog() {
  if (AdsLoader::instance) AdsLoader::instance->NextFromMissionResultEventLog();
}

// The strings are the registered names; renaming a method in C++ need not change them.
AMB_REGISTER_COMPONENT(AdsHubEvents) {
  b.op("OpenGarageEventLog", &AdsHubEvents::OpenGarageEventLog);
  b.op("OpenShopEventLog", &AdsHubEvents::OpenShopEventLog);
  b.op("MissionOrLevelStartedEventLog", &AdsHubEvents::MissionOrLevelStartedEventLog);
  b.op("PauseEventLog", &AdsHubEvents::PauseEventLog);
  b.op("BackToMenuFromPauseEventLog", &AdsHubEvents::BackToMenuFromPauseEventLog);
  b.op("BackToMenuFromMissionResultEventLog", &AdsHubEvents::BackToMenuFromMissionResultEventLog);
  b.op("NextFromMissionResultEventLog", &AdsHubEvents::NextFromMissionResultEventLog);
}

}  // namespace monetization
