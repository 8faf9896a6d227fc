// Growable storage for a download's body; large bodies live in huge-page memory so filling them stays cheap.
#pragma once

#include <cstddef>
#include <cstdint>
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

  /// Makes room for bytes in all; false when memory is short (the contents stay).
  bool reserve(std::size_t bytes);
  /// Appends size bytes; false when memory is short (the contents stay).
  bool append(const void* data, std::size_t size);
  /// Empties the buffer and keeps its room.
  void clear() { size_ = 0; }

  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }

 private:
  void release();

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool mapped_ = false;  // data_ comes from mmap, not malloc
};

}  // namespace engine
