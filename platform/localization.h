// Localization by language name: texts are looked up by their English form in the current language's table.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class Text;

/// The language every text is written in; it needs no table.
inline constexpr std::string_view kSourceLanguage = "English";

/// The localization service. Every text widget joins it when it is made (those with `localize` set are
/// translated), so a language change reaches every text at once; the game only sets the language by name.
class Localization {
 public:
  virtual ~Localization() = default;

  /// Makes a language current by the name its table carries ("Spanish"); one without a table shows
  /// English (and says so once in the log).
  virtual void set_language(std::string_view name) = 0;
  /// The language last set ("English" until one is).
  virtual const std::string& language() const = 0;
  /// The language whose table is in use: language(), or "English" when that one has none.
  virtual const std::string& table_language() const = 0;
  /// The text in the current language; the English text itself when the table has no entry.
  virtual std::string_view translate(std::string_view english) const = 0;

  /// A text widget is made (it is shown in the current language once its text is set) or goes.
  virtual void add_text(Text& text) = 0;
  virtual void remove_text(Text& text) = 0;
};

/// The installed service; a null one (English, nothing tracked) until the engine installs its own.
Localization& localization();
/// Installs a service (nullptr: the null one); returns the previous one.
Localization* set_localization(Localization* service);

/// Shorthand for code that writes a fixed text into a widget that is not localized itself.
inline std::string_view tr(std::string_view english) { return localization().translate(english); }

}  // namespace platform
