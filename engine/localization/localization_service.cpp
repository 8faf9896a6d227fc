// Tables are read on first use and kept; widgets keep their English form, so any language can follow any other.
#include "engine/localization/localization_service.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "platform/log.h"
#include "platform/ui.h"

namespace engine {

// Only the paths are gathered here, keyed by file name without ".json", the same string
// set_language expects. A folder that cannot be opened leaves the list empty, and every language
// then falls back to English.
LocalizationService::LocalizationService(const std::filesystem::path& tables_dir) {
  // Languages are found by listing the folder, so a name from scene data never becomes a path.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(tables_dir, ec)) {
    if (!entry.is_regular_file(ec) || entry.path().extension() != ".json") continue;
    files_.emplace(entry.path().stem().string(), entry.path());
  }
  texts_.reserve(256);
}

// Both outcomes are remembered: a loaded table is reused, and a refused name is neither tried nor
// logged again while the service lives.
const StringTable* LocalizationService::table_for(const std::string& name) {
  if (auto it = loaded_.find(name); it != loaded_.end()) return &it->second;
  if (refused_.contains(name)) return nullptr;
  auto file = files_.find(name);
  if (file == files_.end()) {
    refused_.insert(name);
    platform::log("Localization: no table for " + name + "; texts stay in English");
    return nullptr;
  }
  StringTable table;
  table.language = name;
  if (std::string error = load_string_table(file->second, table); !error.empty()) {
    refused_.insert(name);
    platform::log("Localization: i18n/" + file->second.filename().string() + ": " + error +
                  "; texts stay in English");
    return nullptr;
  }
  // Map entries stay where they are as others are added, so the pointer kept in table_ outlives
  // later loads.
  return &loaded_.emplace(name, std::move(table)).first->second;
}

void LocalizationService::set_language(std::string_view name) {
  language_ = name;
  // English has no table of its own; a null table_ makes every lookup fail and the source text
  // show.
  table_ = language_ == platform::kSourceLanguage ? nullptr : table_for(language_);
  // language_ keeps the name asked for even when its table is refused, while this one names the
  // language really shown.
  table_language_ = table_ ? language_ : std::string(platform::kSourceLanguage);
  for (platform::Text* text : texts_) {
    if (!text->localize) continue;
    // A difference means the game wrote new English since the last show. Otherwise text holds a
    // translation and the stored source must stay, or the next language would be looked up from
    // the wrong words.
    if (text->text != text->shown_text) text->source_text = text->text;
    show(*text);
  }
}

namespace {

// Must not exceed 10, since a placeholder's index is written and read as a single digit.
constexpr std::size_t kMaxNumbers = 8;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// `out` must not share storage with `english`: the numbers are views into `english` and are still
// read after `out` is cleared.
bool LocalizationService::translate_into(std::string_view english, std::string& out) const {
  if (!table_) return false;
  if (const std::string* found = table_->find(english)) {
    out.assign(*found);
    return true;
  }
  // Numbers written into a text (coins, levels) are kept, and the words around them translated.
  std::array<std::string_view, kMaxNumbers> numbers;
  std::size_t count = 0;
  pattern_.clear();
  for (std::size_t i = 0; i < english.size();) {
    if (!is_digit(english[i])) {
      pattern_ += english[i++];
      continue;
    }
    if (count == kMaxNumbers) return false;
    std::size_t end = i;
    while (end < english.size() && is_digit(english[end])) ++end;
    // "YOU EARN 250 COINS." keeps "250" as number 0 and looks up "YOU EARN {0} COINS."; "1,500"
    // counts as two numbers, "{0},{1}".
    numbers[count] = english.substr(i, end - i);
    pattern_ += '{';
    pattern_ += static_cast<char>('0' + count);
    pattern_ += '}';
    ++count;
    i = end;
  }
  // Without digits the pattern equals the text that was already looked up.
  if (count == 0) return false;
  const std::string* found = table_->find(pattern_);
  if (!found) return false;
  out.clear();
  const std::string& t = *found;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // A translation may reorder the numbers: {1} before {0}.
    if (t[i] == '{' && i + 2 < t.size() && is_digit(t[i + 1]) && t[i + 2] == '}' &&
        static_cast<std::size_t>(t[i + 1] - '0') < count) {
      out += numbers[static_cast<std::size_t>(t[i + 1] - '0')];
      // With the loop's own step this passes the three characters of "{0}". A placeholder whose
      // index has no number is copied as it stands.
      i += 2;
    } else {
      out += t[i];
    }
  }
  return true;
}

std::string_view LocalizationService::translate(std::string_view english) const {
  // Without a translation the caller's own view comes back, valid only as long as the caller's
  // text.
  if (!translate_into(english, translated_)) return english;
  return translated_;
}

void LocalizationService::show(platform::Text& text) const {
  // A failed lookup leaves text.text alone, possibly still in the previous language, so the
  // English is put back.
  if (!translate_into(text.source_text, text.text) && text.text != text.source_text) text.text.assign(text.source_text);
  // This copy is the mark by which set_language and refresh_changed notice later writes by the
  // game.
  text.shown_text.assign(text.text);
}

void LocalizationService::add_text(platform::Text& text) {
  // A widget being built has no text yet: the next refresh finds what its data set.
  text.source_text = text.text;
  if (text.localize) show(text);
  // Only the pointer is kept, so a widget must be removed before it is destroyed. Unlocalized ones
  // are listed too, as the flag is read anew on each pass.
  texts_.push_back(&text);
}

void LocalizationService::remove_text(platform::Text& text) {
  auto it = std::find(texts_.begin(), texts_.end(), &text);
  if (it == texts_.end()) return;
  *it = texts_.back();
  // The last entry fills the gap, so the order of texts_ is not kept.
  texts_.pop_back();
}

void LocalizationService::refresh_changed() {
  for (platform::Text* text : texts_) {
    // Unchanged texts cost one comparison. After show the two strings match again, so a text with
    // no translation is not looked up every frame.
    if (!text->localize || text->text == text->shown_text) continue;
    text->source_text.assign(text->text);
    show(*text);
  }
}

}  // namespace engine
