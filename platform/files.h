// Whole-file access to the player's data folder (download caches), with writes that are never seen half-done.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Every name below is relative to the data folder. Absolute names and names with
// a ".." component are refused with a log line: they would reach outside it.

/// Full path of the player's data folder, as text (for display and logs).
std::string persistent_data_path();

/// Full path of a file in the data folder, as text; "" for a refused name.
std::string data_file_path(std::string_view name);

/// True when name is an existing regular file in the data folder.
bool file_exists(std::string_view name);

/// The whole file, or nothing when it is absent, unreadable or the name is refused.
std::optional<std::vector<std::uint8_t>> read_file_bytes(std::string_view name);

/// The whole file as text (bytes as they are), or nothing as for read_file_bytes.
std::optional<std::string> read_file_text(std::string_view name);

/// Replaces the file whole: readers see the old file (or none) or the new one, never a part, even if the process dies.
bool write_file_atomic(std::string_view name, std::span<const std::uint8_t> bytes);

/// Text overload of write_file_atomic.
bool write_file_atomic(std::string_view name, std::string_view text);

/// Removes the file; true when it is gone afterwards (an absent file counts), false on a refused name or an error.
bool delete_file(std::string_view name);

}  // namespace platform
