// The rate prompt.
#include "gameplay/rate_us.h"

#include "core/settings_keys.h"
#include "core/store_links.h"
#include "platform/device.h"

namespace gameplay {

RateUs* RateUs::instance = nullptr;

namespace {
constexpr int kSubmitFrom = 4;  // ratings of this many stars or more go to the store

void set_active(platform::GameObject* o, bool on) {
  if (o) o->set_active(on);
}
}  // namespace

void RateUs::awake() { instance = this; }

// Submit alone stores the key, so a prompt left through Thanks or Close can open again later.
void RateUs::OpenRateUs() {
  if (keys::kRateUs.get() != 0) return;
  set_active(MainPanel, true);
  set_active(SubmitButton, true);
  set_active(ThanksButton, false);
}

// Stars count from 0 here: a rating of 3 fills slots 0 to 2, leaves slots 3 and 4 plain and shows
// the thanks button, while 4 reaches kSubmitFrom and shows the submit button. Empty slots and
// stars without an image are passed over.
void RateUs::Rate(int v) {
  for (std::size_t i = 0; i < Stars.size(); ++i) {
    if (!Stars[i]) continue;
    if (auto* image = Stars[i]->game_object().get_component<platform::Image>())
      image->sprite = static_cast<int>(i) < v ? FilledStar : star;
  }
  const bool submit = v >= kSubmitFrom;
  set_active(SubmitButton, submit);
  set_active(ThanksButton, !submit);
}

// The key is set whether or not the store page opens, and from then on OpenRateUs returns at once.
void RateUs::Submit() {
  platform::device().open_url(core::links::store_details_url(core::links::kDefaultStoreAddress, platform::device().application_id()));
  keys::kRateUs.set(1);
  Close();
}

void RateUs::Thanks() { Close(); }

// Hides the panel only; the stars keep their last look until Rate runs again.
void RateUs::Close() { set_active(MainPanel, false); }

AMB_REGISTER_COMPONENT(RateUs) {
  b.static_field(&RateUs::instance);
  b.field("star", &RateUs::star);
  b.field("FilledStar", &RateUs::FilledStar);
  b.field("Stars", &RateUs::Stars);
  b.field("ThanksButton", &RateUs::ThanksButton);
  b.field("SubmitButton", &RateUs::SubmitButton);
  b.field("MainPanel", &RateUs::MainPanel);
  b.op("OpenRateUs", &RateUs::OpenRateUs);
  b.op("Rate", &RateUs::Rate);
  b.op("Submit", &RateUs::Submit);
  b.op("Thanks", &RateUs::Thanks);
  b.op("Close", &RateUs::Close);
}

}  // namespace gameplay
