// The mission display's widgets and its end-of-run requests.
#include "gameplay/ui_manager.h"

#include "core/settings_keys.h"
#include "platform/log.h"

namespace gameplay {

_UIManager* _UIManager::instance = nullptr;

void _UIManager::start() { instance = this; }

void _UIManager::GameoverDialog() {
  platform::log("_UIManager: requested GameoverDialog");
  keys::kGameOver.set(keys::kCrash);
  MissionClearFunc();
}

void _UIManager::MissionClearFunc() { platform::log("_UIManager: requested MissionClearFunc"); }

void _UIManager::CheckPointSound() {
  if (clicksound && checkpSaveclip) clicksound->play_one_shot(checkpSaveclip);
}

void _UIManager::ReviveTimeReset() { platform::log("_UIManager: requested ReviveTimeReset"); }

AMB_REGISTER_COMPONENT(_UIManager) {
  b.static_field(&_UIManager::instance);
  b.field("PickPatientBar", &_UIManager::PickPatientBar);
  b.field("Controler", &_UIManager::Controler);
  b.field("clicksound", &_UIManager::clicksound);
  b.field("FadeInOut", &_UIManager::FadeInOut);
  b.field("Map", &_UIManager::Map);
  b.field("RevivePanel", &_UIManager::RevivePanel);
  b.field("SirenSound", &_UIManager::SirenSound);
  b.field("bgmusic", &_UIManager::bgmusic);
  b.field("pedestrianDialogue", &_UIManager::pedestrianDialogue);
  b.field("checkPSave", &_UIManager::checkPSave);
  b.field("checkpSaveclip", &_UIManager::checkpSaveclip);
  b.op("GameoverDialog", &_UIManager::GameoverDialog);
  b.op("MissionClearFunc", &_UIManager::MissionClearFunc);
  b.op("CheckPointSound", &_UIManager::CheckPointSound);
  b.op("ReviveTimeReset", &_UIManager::ReviveTimeReset);
}

}  // namespace gameplay
