// GameOverScript: the result screen of the ad demonstration.
#include "demo/game_over_script.h"

#include "demo/demo_ads.h"

namespace demo {

namespace {
// Each button asks the hub for its own placement and then loads a scene in the background; without
// a hub the request is only logged and the load still follows.
constexpr auto kCaller = "GameOverScript";
}

void GameOverScript::GOHome() {
  demo::request(&monetization::AdsLoader::GameOver_HomeAds, "GameOver_HomeAds", kCaller);
  demo::load_in_background("Main Menu");
}

// Leads to the same scene as GOHome; the two differ only in the placement.
void GameOverScript::GO_NextPlay() {
  demo::request(&monetization::AdsLoader::GameOver_NextAds, "GameOver_NextAds", kCaller);
  demo::load_in_background("Main Menu");
}

void GameOverScript::GO_RestartPlay() {
  demo::request(&monetization::AdsLoader::GameOver_RestartAds, "GameOver_RestartAds", kCaller);
  demo::load_in_background("Game Over");
}

AMB_REGISTER_COMPONENT(GameOverScript) {
  b.op("GOHome", &GameOverScript::GOHome);
  b.op("GO_NextPlay", &GameOverScript::GO_NextPlay);
  b.op("GO_RestartPlay", &GameOverScript::GO_RestartPlay);
}

}  // namespace demo
