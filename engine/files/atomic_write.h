// Whole-file replacement through a temporary file and a rename, so no reader ever sees a partial file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace engine {

/// Writes bytes to a temporary file beside target, syncs it, and renames it over target.
/// On failure target is untouched, the temporary is removed and error says why.
bool write_file_atomic(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, std::string& error);

/// True for the temporary names write_file_atomic uses (".<name>.tmp-<pid>-<n>").
bool is_temporary_name(std::string_view file_name);

/// Removes temporaries left directly in folder by writers that are no longer running; returns how many.
int remove_stale_temporaries(const std::filesystem::path& folder);

}  // namespace engine
