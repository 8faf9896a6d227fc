// Headers nearly every translation unit reads, parsed once per build instead of once per file.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The JSON value type's members are compiled once, in json_instances.cpp, not in every file that uses it.
extern template class nlohmann::basic_json<>;
extern template class nlohmann::detail::serializer<nlohmann::json>;

#include "platform/reflect.h"
#include "platform/ui.h"
