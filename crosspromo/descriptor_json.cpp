// Descriptor values read defensively: the descriptor is outside input, so no value may throw or overflow.
#include "crosspromo/descriptor_json.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/log.h"

namespace crosspromo {
namespace {

constexpr double kIntMin = static_cast<double>(std::numeric_limits<int>::min());
constexpr double kIntMax = static_cast<double>(std::numeric_limits<int>::max());

int whole_number_from_text(const std::string& text) {
  std::string_view digits = text;
  // One sign at most: from_chars takes a '-' itself, so a '+' must not be followed by another sign.
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') return 0;
  }
  if (digits.empty() || digits.front() == '+') return 0;
  int value = 0;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  // Out of range, trailing text or no digits: not a 32-bit whole number.
  if (ec != std::errc() || ptr != end) return 0;
  return value;
}

}  // namespace

int read_version(const nlohmann::json& document) {
  auto it = document.find(DescriptorKeys::KEY_VERSION);
  if (it == document.end()) return 0;
  if (it->is_number_integer()) {
    if (it->is_number_unsigned()) {
      const auto u = it->get<std::uint64_t>();
      return u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(u) : 0;
    }
    const auto wide = it->get<std::int64_t>();
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(wide);
  }
  if (it->is_number_float()) {
    const double d = it->get<double>();
    if (!std::isfinite(d) || std::floor(d) != d || d < kIntMin || d > kIntMax) return 0;
    return static_cast<int>(d);
  }
  if (it->is_string()) return whole_number_from_text(it->get<std::string>());
  return 0;
}

void log_parse_error() { platform::log("SelfCrossPromo: Json parse error"); }

bool read_text(const nlohmann::json& app, std::string_view key, std::optional<std::string>& out) {
  out.reset();
  auto it = app.find(key);
  if (it == app.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

namespace {
// Brackets outside strings, counted before parsing: the document is outside input, and a value nested
// thousands deep would cost stack in every later copy or comparison of it.
bool nests_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}
}  // namespace

std::optional<nlohmann::json> parse_document(std::string_view text) {
  if (nests_deeper_than(text, kMaxDescriptorDepth)) return std::nullopt;
  // allow_exceptions = false: a malformed document comes back as a discarded value.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  return doc;
}

const nlohmann::json* app_list(const nlohmann::json& document, const std::string& key, bool& ok) {
  static const nlohmann::json kEmpty = nlohmann::json::array();
  ok = true;
  auto it = document.find(key);
  if (it == document.end()) return &kEmpty;
  if (!it->is_array()) {
    ok = false;
    return nullptr;
  }
  for (const auto& element : *it) {
    if (!element.is_object()) {
      ok = false;
      return nullptr;
    }
  }
  return &*it;
}

}  // namespace crosspromo
