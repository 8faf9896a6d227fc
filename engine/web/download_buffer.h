// Growable storage for a download's body; large bodies live in huge-page memory so filling them stays cheap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

namespace engine {

/// Bytes appended at the end, like a vector, but a large body is mapped directly (2 MiB aligned,
/// advised for huge pages) and grows by remapping: a 100 MB download would otherwise spend more
/// time in page faults than on the network.
class DownloadBuffer {
 public:
  DownloadBuffer() = default;
  ~DownloadBuffer();
  DownloadBuffer(DownloadBuffer&& other) noexcept;
  DownloadBuffer& operator=(DownloadBuffer&& other) noexcept;
  DownloadBuffer(const DownloadBuffer&) = delete;
  DownloadBuffer& operator=(const DownloadBuffer&) = delete;

  /// The most bytes the buffer may hold; its room never grows past it (rounded up to a memory page).
  void set_limit(std::size_t bytes) { limit_ = bytes; }
  std::size_t limit() const { return limit_; }

  /// Makes room for bytes in all; false when memory is short or bytes passes the limit (the contents stay).
  bool reserve(std::size_t bytes);
  /// Appends size bytes; false when memory is short or the limit would be passed (the contents stay).
  bool append(const void* data, std::size_t size);
  /// Gives the memory back; the limit stays.
  void release();
  /// Empties the buffer and keeps its room.
  void clear() { size_ = 0; }

  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t limit_ = std::numeric_limits<std::size_t>::max();
  bool mapped_ = false;  // data_ comes from mmap, not malloc
};

}  // namespace engine
