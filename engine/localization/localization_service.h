// The localization service over the string tables of one folder (assets/i18n/<Language>.json).
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/localization/string_table.h"
#include "platform/localization.h"

namespace engine {

class LocalizationService final : public platform::Localization {
 public:
  /// Lists the folder's tables; each is read when its language is first set.
  explicit LocalizationService(const std::filesystem::path& tables_dir);

  void set_language(std::string_view name) override;
  const std::string& language() const override { return language_; }
  const std::string& table_language() const override { return table_language_; }
  /// Valid until the next call (a text with numbers is built in a buffer of the service).
  std::string_view translate(std::string_view english) const override;
  void add_text(platform::Text& text) override;
  void remove_text(platform::Text& text) override;

  /// Once a frame: texts the game wrote into localized widgets since are shown in the current language.
  void refresh_changed();

  std::size_t tracked_texts() const { return texts_.size(); }

 private:
  void show(platform::Text& text) const;
  /// The translation of `english` into `out`: an entry for the text itself, or for its pattern with each
  /// run of digits written {0}, {1}, ... ("YOU EARN {0} COINS."). False (out untouched) when neither.
  bool translate_into(std::string_view english, std::string& out) const;
  const StringTable* table_for(const std::string& name);

  std::map<std::string, std::filesystem::path, std::less<>> files_;
  std::map<std::string, StringTable, std::less<>> loaded_;
  std::set<std::string, std::less<>> refused_;  // logged once each
  std::string language_{platform::kSourceLanguage};
  std::string table_language_{platform::kSourceLanguage};
  const StringTable* table_ = nullptr;  // nullptr: English as written
  std::vector<platform::Text*> texts_;
  // Reused, so a text changing every second (a countdown) allocates nothing.
  mutable std::string pattern_;
  mutable std::string translated_;
};

}  // namespace engine
