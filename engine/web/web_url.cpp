// The address check made before any transfer starts; curl is also told to allow only http and https.
#include "engine/web/web_url.h"

#include <cctype>

namespace engine {
namespace {

bool is_scheme_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool equals_lowercase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  }
  return true;
}

}  // namespace

std::string web_url_refusal(std::string_view url) {
  if (url.empty()) return "Empty web address";
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // Spaces and control bytes have no place in an address; they hint at a header injection.
    if (byte <= 0x20 || byte == 0x7f) return "Web address contains spaces or control characters";
  }
  std::size_t colon = 0;
  while (colon < url.size() && is_scheme_char(url[colon])) ++colon;
  if (colon == 0 || colon >= url.size() || url[colon] != ':' ||
      !std::isalpha(static_cast<unsigned char>(url[0]))) {
    return "Web address has no scheme (only http and https are allowed)";
  }
  const std::string_view scheme = url.substr(0, colon);
  if (!equals_lowercase(scheme, "http") && !equals_lowercase(scheme, "https")) {
    return "Unsupported scheme \"" + std::string(scheme) + "\" (only http and https are allowed)";
  }
  if (url.substr(colon + 1, 2) != "//" || url.size() == colon + 3) {
    return "Web address has no host";
  }
  return {};
}

}  // namespace engine
