// PNG and JPEG decoding into textures (PNG on stb_image, JPEG on libavcodec), and PNG encoding.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/media/jpeg_decoder.h"
#include "platform/image.h"

// stb's implementation lives here only, with internal linkage so no other library's copy can clash.
// Only PNG is compiled in: less code facing downloaded bytes (see jpeg_decoder.h for JPEG).
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 8192
#include <stb_image.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

static_assert(STBI_MAX_DIMENSIONS == platform::kMaxTextureSide);

namespace platform {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool is_png(Bytes bytes) { return bytes.size() >= 8 && std::equal(kPngSignature, kPngSignature + 8, bytes.begin()); }
bool is_jpeg(Bytes bytes) { return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8; }

std::uint32_t read_be32(Bytes bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

// stb 2.27 copies an empty IDAT chunk that comes before any image data through a null pointer
// (undefined, and caught by the sanitizers). Such chunks carry nothing, so a copy without them
// decodes the same. Empty when the bytes need no change; stb reads chunks by their length, as here.
std::vector<std::uint8_t> without_leading_empty_data_chunks(Bytes png) {
  std::vector<std::uint8_t> cleaned;
  std::size_t at = 8;
  while (at + 8 <= png.size()) {  // stb acts on a chunk once it has its length and type
    const std::uint32_t length = read_be32(png, at);
    const bool data_chunk = std::equal(png.begin() + at + 4, png.begin() + at + 8, "IDAT");
    if (data_chunk && length > 0) break;
    if (length > png.size()) break;
    const std::size_t next = at + 12 + length;
    if (data_chunk) {
      if (cleaned.empty()) cleaned.assign(png.begin(), png.begin() + at);
    } else if (!cleaned.empty()) {
      cleaned.insert(cleaned.end(), png.begin() + at, png.begin() + std::min(next, png.size()));
    }
    at = next;
  }
  if (!cleaned.empty() && at < png.size()) cleaned.insert(cleaned.end(), png.begin() + at, png.end());
  return cleaned;
}

struct StbPixels {
  stbi_uc* data = nullptr;
  ~StbPixels() { stbi_image_free(data); }
};

// Decodes a PNG into texture; the reason in *error otherwise.
bool load_png(Texture& texture, Bytes bytes, std::string& error) {
  const std::vector<std::uint8_t> cleaned = without_leading_empty_data_chunks(bytes);
  if (!cleaned.empty()) bytes = cleaned;
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    error = "too many bytes";
    return false;
  }
  int width = 0, height = 0, channels = 0;
  // stb refuses sides over STBI_MAX_DIMENSIONS while reading the header, before taking pixel memory.
  StbPixels decoded;
  decoded.data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (decoded.data == nullptr) {
    // Some of stb's failures leave no reason (or an empty one); the log line should still say something.
    const char* reason = stbi_failure_reason();
    error = reason != nullptr && *reason != '\0' ? reason : "damaged PNG";
    return false;
  }
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (!texture.assign(width, height, std::span<const std::uint8_t>(decoded.data, size))) {
    error = "too large";
    return false;
  }
  return true;
}

bool load_jpeg(Texture& texture, Bytes bytes, std::string& error) {
  engine::RgbaImage image;
  if (!engine::decode_jpeg(bytes, kMaxTextureSide, image, &error)) return false;
  if (!texture.assign(image.width, image.height, image.pixels)) {
    error = "too large";
    return false;
  }
  return true;
}

void append_bytes(void* context, void* data, int size) {
  if (size <= 0) return;
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + static_cast<std::size_t>(size));
}

}  // namespace

bool load_image(Texture& texture, std::span<const std::uint8_t> bytes, std::string* error) {
  std::string reason;
  bool loaded = false;
  if (is_png(bytes)) {
    loaded = load_png(texture, bytes, reason);
  } else if (is_jpeg(bytes)) {
    loaded = load_jpeg(texture, bytes, reason);
  } else {
    reason = bytes.empty() ? "no bytes" : "not a PNG or JPEG";
  }
  if (!loaded && error != nullptr) *error = "image refused: " + reason;
  return loaded;
}

bool encode_png(const Texture& texture, std::vector<std::uint8_t>& out) {
  out.clear();
  if (texture.empty()) return false;
  const int stride = texture.width() * 4;
  const int ok = stbi_write_png_to_func(append_bytes, &out, texture.width(), texture.height(), 4,
                                        texture.pixels().data(), stride);
  if (ok == 0) out.clear();
  return ok != 0;
}

}  // namespace platform
