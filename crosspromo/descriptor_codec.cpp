// Descriptor records for scene data and scenario checks: one field table per app type, so names never drift.
#include "crosspromo/descriptor_codec.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace crosspromo {
namespace {

// Converts descriptors to JSON records and back through tables that pair a JSON key with a pointer
// to an optional text member. One writer and one reader template walk these tables, and the public
// overloads choose the table that fits the descriptor type. A new text field therefore needs only
// a table row to be both written and read.
template <class Item>
using TextField = std::pair<const char*, std::optional<std::string> Item::*>;

constexpr TextField<CrossPromoAppItem> kMoreAppsFields[] = {
    {"AppTitle", &CrossPromoAppItem::AppTitle},
    {"IconUrl", &CrossPromoAppItem::IconUrl},
    {"Id", &CrossPromoAppItem::Id},
};

constexpr TextField<VideoCrossPromoAppItem> kVideoFields[] = {
    {"AppTitle", &VideoCrossPromoAppItem::AppTitle},
    {"VideoURL", &VideoCrossPromoAppItem::VideoURL},
    {"IconURL", &VideoCrossPromoAppItem::IconURL},
    {"LoadingImageURL", &VideoCrossPromoAppItem::LoadingImageURL},
    {"Id", &VideoCrossPromoAppItem::Id},
    {"AccountName", &VideoCrossPromoAppItem::AccountName},
    {"IsFullScreen", &VideoCrossPromoAppItem::IsFullScreen},
    {"IsLoading", &VideoCrossPromoAppItem::IsLoading},
};

// The table is taken by array reference so N is deduced and the loop covers every row. A null
// descriptor becomes JSON null, which from_record turns back into a null pointer.
template <class Descriptor, std::size_t N>
platform::Json record_of(const std::shared_ptr<const Descriptor>& desc,
                         const TextField<typename Descriptor::AppItem> (&fields)[N]) {
  if (!desc) return nullptr;
  platform::Json items = platform::Json::array();
  for (const auto& item : desc->Items) {
    platform::Json app = platform::Json::object();
    for (const auto& [name, member] : fields) {
      // An absent field is left out rather than written as null or "", so absent and empty text
      // stay distinct after a round trip.
      if (item.*member) app[name] = *(item.*member);
    }
    items.push_back(std::move(app));
  }
  return {{"AppsCount", desc->AppsCount}, {"Version", desc->Version}, {"Items", std::move(items)}};
}

// Returns an error text, or an empty string on success. The descriptor is built in a local and
// handed to out only at the end, so a record refused halfway leaves out unchanged.
template <class Descriptor, std::size_t N>
std::string from_record(const platform::Json& j, std::shared_ptr<const Descriptor>& out,
                        const TextField<typename Descriptor::AppItem> (&fields)[N]) {
  if (j.is_null()) {
    out = nullptr;
    return {};
  }
  if (!j.is_object()) return "expected a descriptor record or null, got " + j.dump();
  auto desc = std::make_shared<Descriptor>();
  if (auto version = j.find("Version"); version != j.end()) {
    // Unsigned values are tested first because the library also counts them as integers:
    // 18446744073709551615 read as a signed 64-bit number would turn into -1 and pass the range
    // test.
    const bool fits = version->is_number_unsigned()
                          ? version->get<std::uint64_t>() <= std::uint64_t{std::numeric_limits<int>::max()}
                          : version->is_number_integer() &&
                                version->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                version->get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) return "descriptor Version must be a 32-bit integer, got " + version->dump();
    desc->Version = version->get<int>();
  }
  if (auto items = j.find("Items"); items != j.end()) {
    if (!items->is_array()) return "descriptor Items must be a list, got " + items->dump();
    for (const auto& app : *items) {
      if (!app.is_object()) return "a descriptor item must be an object, got " + app.dump();
      typename Descriptor::AppItem item;
      for (const auto& [name, member] : fields) {
        auto value = app.find(name);
        // A null value counts as a missing key, so the member stays absent.
        if (value == app.end() || value->is_null()) continue;
        if (!value->is_string()) return std::string("descriptor item field ") + name + " must be text";
        item.*member = value->template get<std::string>();
      }
      desc->Items.push_back(std::move(item));
    }
  }
  // The count comes from the list, and an AppsCount in the record is not read: a record claiming 5
  // with two items yields 2.
  desc->AppsCount = static_cast<int>(desc->Items.size());
  out = std::move(desc);
  return {};
}

}  // namespace

platform::Json descriptor_record(const std::shared_ptr<const CrossPromoDescriptor>& desc) {
  return record_of(desc, kMoreAppsFields);
}

platform::Json descriptor_record(const std::shared_ptr<const VideoCrossPromoDescriptor>& desc) {
  return record_of(desc, kVideoFields);
}

std::string descriptor_from_record(const platform::Json& j, std::shared_ptr<const CrossPromoDescriptor>& out) {
  return from_record(j, out, kMoreAppsFields);
}

std::string descriptor_from_record(const platform::Json& j, std::shared_ptr<const VideoCrossPromoDescriptor>& out) {
  return from_record(j, out, kVideoFields);
}

}  // namespace crosspromo
