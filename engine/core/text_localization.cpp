// The localization service's slot, and the widgets joining it: in the core, as every text widget needs them.
#include "platform/localization.h"
#include "platform/ui.h"

namespace platform {

namespace {

// Until the engine installs its service: English as written, nothing tracked.
class NullLocalization final : public Localization {
 public:
  void set_language(std::string_view name) override { language_ = name; }
  const std::string& language() const override { return language_; }
  const std::string& table_language() const override { return english_; }
  std::string_view translate(std::string_view english) const override { return english; }
  void add_text(Text&) override {}
  void remove_text(Text&) override {}

 private:
  std::string language_{kSourceLanguage};
  std::string english_{kSourceLanguage};
};

Localization* g_localization = nullptr;

NullLocalization& null_localization() {
  static NullLocalization service;
  return service;
}

}  // namespace

Localization& localization() { return g_localization ? *g_localization : null_localization(); }

Localization* set_localization(Localization* service) {
  Localization* previous = g_localization;
  g_localization = service;
  return previous;
}

// Every widget joins from its construction, so one saved inactive is in the player's language too.
Text::Text() { localization().add_text(*this); }
Text::~Text() { localization().remove_text(*this); }

}  // namespace platform
