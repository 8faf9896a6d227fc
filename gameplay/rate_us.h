// The rate prompt shown after a completed mission until the player has rated the game 4 or 5 stars.
#pragma once

#include <memory>
#include <vector>

#include "platform/reflect.h"
#include "platform/ui.h"

namespace gameplay {

/// Five star buttons, a submit button for 4 or 5 stars and a thanks button for fewer.
class RateUs : public platform::Component {
  AMB_COMPONENT(RateUs)
 public:
  static RateUs* instance;

  std::shared_ptr<const platform::Sprite> star;
  std::shared_ptr<const platform::Sprite> FilledStar;
  std::vector<platform::Button*> Stars;
  platform::GameObject* ThanksButton = nullptr;
  platform::GameObject* SubmitButton = nullptr;
  platform::GameObject* MainPanel = nullptr;

  void awake() override;

  /// Opens the prompt unless the player has already submitted a rating.
  void OpenRateUs();
  /// Shows `v` (1 to 5) filled stars and the button that fits.
  void Rate(int v);
  /// Opens this app's store page, remembers the rating and closes.
  void Submit();
  void Thanks();
  void Close();
};

}  // namespace gameplay
