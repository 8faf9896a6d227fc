// The descriptor in use as a component field: read as its record (count, version, apps), set from one.
#pragma once

#include <memory>
#include <string>

#include "crosspromo/cross_promo_descriptor.h"
#include "crosspromo/video_cross_promo_descriptor.h"
#include "platform/reflect.h"

namespace crosspromo {

/// {"AppsCount": n, "Version": v, "Items": [{...}]}, absent app fields left out; null for no descriptor.
platform::Json descriptor_record(const std::shared_ptr<const CrossPromoDescriptor>& desc);
platform::Json descriptor_record(const std::shared_ptr<const VideoCrossPromoDescriptor>& desc);

/// The descriptor a record describes (null: none); an error text when the record is malformed.
/// AppsCount always follows the items.
std::string descriptor_from_record(const platform::Json& j, std::shared_ptr<const CrossPromoDescriptor>& out);
std::string descriptor_from_record(const platform::Json& j, std::shared_ptr<const VideoCrossPromoDescriptor>& out);

}  // namespace crosspromo

namespace platform {

template <>
struct Codec<std::shared_ptr<const crosspromo::CrossPromoDescriptor>> {
  static std::string decode(const Json& j, std::shared_ptr<const crosspromo::CrossPromoDescriptor>& v, RefResolver&) {
    return crosspromo::descriptor_from_record(j, v);
  }
  static Json encode(const std::shared_ptr<const crosspromo::CrossPromoDescriptor>& v) {
    return crosspromo::descriptor_record(v);
  }
};

template <>
struct Codec<std::shared_ptr<const crosspromo::VideoCrossPromoDescriptor>> {
  static std::string decode(const Json& j, std::shared_ptr<const crosspromo::VideoCrossPromoDescriptor>& v,
                            RefResolver&) {
    return crosspromo::descriptor_from_record(j, v);
  }
  static Json encode(const std::shared_ptr<const crosspromo::VideoCrossPromoDescriptor>& v) {
    return crosspromo::descriptor_record(v);
  }
};

}  // namespace platform
