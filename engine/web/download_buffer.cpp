// Download body storage: malloc for small bodies, aligned huge-page mappings for large ones.
#include "engine/web/download_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace engine {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} * 1024 * 1024;
constexpr std::size_t kPage = 4096;
// From here on the body is mapped; below it malloc is as fast and wastes nothing.
constexpr std::size_t kMapFrom = std::size_t{4} * 1024 * 1024;

std::size_t round_up(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }

void advise_huge_pages(void* start, std::size_t length) {
  // Only advice: where the kernel has no huge pages, ordinary pages serve the same.
  ::madvise(start, length, MADV_HUGEPAGE);
}

// A fresh mapping of length bytes (a multiple of a page) that starts on a huge-page boundary.
std::uint8_t* map_aligned(std::size_t length) {
  const std::size_t padded = length + kHugePage;
  void* raw = ::mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  auto* base = static_cast<std::uint8_t*>(raw);
  const auto address = reinterpret_cast<std::uintptr_t>(base);
  auto* aligned = base + (round_up(address, kHugePage) - address);
  if (aligned > base) ::munmap(base, static_cast<std::size_t>(aligned - base));
  std::uint8_t* end = base + padded;
  std::uint8_t* tail = aligned + round_up(length, kPage);
  if (tail < end) ::munmap(tail, static_cast<std::size_t>(end - tail));
  advise_huge_pages(aligned, length);
  return aligned;
}

}  // namespace

DownloadBuffer::~DownloadBuffer() { release(); }

DownloadBuffer::DownloadBuffer(DownloadBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      limit_(other.limit_),
      mapped_(std::exchange(other.mapped_, false)) {}

DownloadBuffer& DownloadBuffer::operator=(DownloadBuffer&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    limit_ = other.limit_;
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

void DownloadBuffer::release() {
  if (mapped_) {
    ::munmap(data_, capacity_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  size_ = capacity_ = 0;
  mapped_ = false;
}

bool DownloadBuffer::reserve(std::size_t bytes) {
  if (bytes <= capacity_) return true;
  if (bytes > limit_) return false;
  if (bytes > std::numeric_limits<std::size_t>::max() - 2 * kHugePage) return false;

  if (bytes < kMapFrom) {
    void* grown = std::realloc(data_, bytes);
    if (!grown) return false;
    data_ = static_cast<std::uint8_t*>(grown);
    capacity_ = bytes;
    return true;
  }

  // Whole huge pages, but never past the limit's last page.
  std::size_t length = round_up(bytes, kHugePage);
  if (limit_ <= std::numeric_limits<std::size_t>::max() - kPage) length = std::min(length, round_up(limit_, kPage));
  if (mapped_) {
    // The kernel moves the pages instead of copying them. The new address may lose the huge-page
    // alignment; the pages already faulted in keep their size, so that costs little.
    void* moved = ::mremap(data_, capacity_, length, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) return false;
    data_ = static_cast<std::uint8_t*>(moved);
    advise_huge_pages(data_, length);
  } else {
    std::uint8_t* mapped = map_aligned(length);
    if (!mapped) return false;
    if (size_ > 0) std::memcpy(mapped, data_, size_);
    std::free(data_);
    data_ = mapped;
    mapped_ = true;
  }
  capacity_ = length;
  return true;
}

bool DownloadBuffer::append(const void* data, std::size_t size) {
  if (size == 0) return true;
  if (size > capacity_ - size_) {
    if (size > std::numeric_limits<std::size_t>::max() / 2 - size_) return false;
    const std::size_t needed = size_ + size;
    if (needed > limit_) return false;
    // Doubling keeps appends of an unknown-length body linear; the limit bounds the last step.
    const std::size_t doubled = std::min(2 * capacity_, limit_);
    if (!reserve(needed > doubled ? needed : doubled)) return false;
  }
  std::memcpy(data_ + size_, data, size);
  size_ += size;
  return true;
}

}  // namespace engine
