// The one copy of the JSON value type's members that the precompiled header's extern declarations point to.
#include <nlohmann/json.hpp>

template class nlohmann::basic_json<>;
template class nlohmann::detail::serializer<nlohmann::json>;
