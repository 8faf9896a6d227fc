// Reading a plain MP4's moov box for the video track's length, frame count, rate and picture size.
// Only files whose numbers libavformat would report unchanged are answered: anything unusual is left
// to libav, so the two never disagree.
#include "engine/media/mp4_header.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string_view>
#include <vector>

namespace engine {
namespace {

// A moov is a few kilobytes per minute of video; far larger means damage or a file not meant for us.
constexpr std::uint64_t kMp4MaxMoovBytes = 32u << 20;
// Top-level boxes of a real file are a handful; a file of thousands of tiny boxes is not read box by box.
constexpr int kMp4MaxTopBoxes = 1024;
// Boxes nest a few levels deep (moov/trak/mdia/minf/stbl/stsd).
constexpr int kMp4MaxChildBoxes = 4096;

std::atomic<long> g_mp4_headers_read{0};

// Products of 32- and 64-bit fields, exactly.
__extension__ typedef unsigned __int128 Mp4Wide;

constexpr std::uint32_t mp4_fourcc(const char (&s)[5]) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[3]));
}

std::uint32_t mp4_be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}
std::uint64_t mp4_be64(const std::uint8_t* p) { return (std::uint64_t{mp4_be32(p)} << 32) | mp4_be32(p + 4); }

// A box's payload inside its parent.
struct Mp4Box {
  std::uint32_t type = 0;
  std::span<const std::uint8_t> body;
};

// Splits a parent's payload into its child boxes; false when one is cut short or malformed.
bool mp4_children(std::span<const std::uint8_t> parent, std::vector<Mp4Box>& out) {
  out.clear();
  std::size_t at = 0;
  while (at < parent.size()) {
    if (parent.size() - at < 8 || out.size() >= kMp4MaxChildBoxes) return false;
    std::uint64_t size = mp4_be32(parent.data() + at);
    const std::uint32_t type = mp4_be32(parent.data() + at + 4);
    std::size_t header = 8;
    if (size == 1) {
      if (parent.size() - at < 16) return false;
      size = mp4_be64(parent.data() + at + 8);
      header = 16;
    }
    // A size of 0 ("to the end") is only meant for the last top-level box.
    if (size < header || size > parent.size() - at) return false;
    out.push_back({type, parent.subspan(at + header, static_cast<std::size_t>(size) - header)});
    at += static_cast<std::size_t>(size);
  }
  return true;
}

// The one child of a type; nullptr when there is none. *twice is set when there are several.
const Mp4Box* mp4_only(const std::vector<Mp4Box>& boxes, std::uint32_t type, bool* twice) {
  const Mp4Box* found = nullptr;
  for (const Mp4Box& b : boxes) {
    if (b.type != type) continue;
    if (found != nullptr) *twice = true;
    found = &b;
  }
  return found;
}

// A full box's version and flags, then its fields: reads fail past the end instead of reading on.
class Mp4Fields {
 public:
  explicit Mp4Fields(std::span<const std::uint8_t> body) : body_(body) {}
  bool u8(std::uint32_t& v) { return take(1, [&](const std::uint8_t* p) { v = p[0]; }); }
  bool u16(std::uint32_t& v) { return take(2, [&](const std::uint8_t* p) { v = (std::uint32_t{p[0]} << 8) | p[1]; }); }
  bool u32(std::uint32_t& v) { return take(4, [&](const std::uint8_t* p) { v = mp4_be32(p); }); }
  bool u64(std::uint64_t& v) { return take(8, [&](const std::uint8_t* p) { v = mp4_be64(p); }); }
  bool skip(std::size_t n) { return take(n, [](const std::uint8_t*) {}); }
  std::size_t left() const { return body_.size() - at_; }
  // Version 0 (32-bit times) or 1 (64-bit times); any other version is not read.
  bool version(std::uint32_t& v) { return u8(v) && skip(3) && v <= 1; }
  // A 32- or 64-bit field by the box's version.
  bool sized(std::uint32_t version, std::uint64_t& v) {
    if (version == 1) return u64(v);
    std::uint32_t small = 0;
    if (!u32(small)) return false;
    v = small;
    return true;
  }

 private:
  template <class F>
  bool take(std::size_t n, F&& f) {
    if (left() < n) return false;
    f(body_.data() + at_);
    at_ += n;
    return true;
  }
  std::span<const std::uint8_t> body_;
  std::size_t at_ = 0;
};

// Timescale and duration of an mvhd or mdhd (same layout up to the duration).
bool mp4_time_header(const Mp4Box& box, std::uint64_t& timescale, std::uint64_t& duration) {
  Mp4Fields f(box.body);
  std::uint32_t version = 0, scale = 0;
  if (!f.version(version)) return false;
  if (!f.skip(version == 1 ? 16 : 8) || !f.u32(scale) || !f.sized(version, duration)) return false;
  timescale = scale;
  return true;
}

std::uint32_t mp4_handler(const Mp4Box& hdlr) {
  Mp4Fields f(hdlr.body);
  std::uint32_t version = 0, handler = 0;
  if (!f.version(version) || !f.skip(4) || !f.u32(handler)) return 0;
  return handler;
}

bool mp4_is_video_codec(std::uint32_t format) {
  constexpr std::uint32_t kKnown[] = {mp4_fourcc("avc1"), mp4_fourcc("avc3"), mp4_fourcc("hvc1"), mp4_fourcc("hev1"),
                                      mp4_fourcc("mp4v"), mp4_fourcc("av01"), mp4_fourcc("vp08"), mp4_fourcc("vp09")};
  for (std::uint32_t k : kKnown)
    if (k == format) return true;
  return false;
}

// What the video track's sample tables say.
struct Mp4Track {
  std::uint64_t timescale = 0, media_duration = 0;
  std::uint64_t stts_duration = 0, stts_samples = 0;
  int width = 0, height = 0;
  bool has_edit = false;
  std::uint64_t edit_duration = 0;  // in the movie's timescale
};

// The sample description: one visual entry of a codec libav decodes, with its picture size.
bool mp4_read_stsd(const Mp4Box& stsd, Mp4Track& track) {
  Mp4Fields f(stsd.body);
  std::uint32_t version = 0, entries = 0;
  if (!f.version(version) || !f.u32(entries) || entries != 1) return false;
  std::vector<Mp4Box> list;
  if (!mp4_children(stsd.body.subspan(8), list) || list.size() != 1) return false;
  if (!mp4_is_video_codec(list[0].type)) return false;
  // reserved 6, data reference 2, pre-defined and reserved 16, then width and height.
  Mp4Fields entry(list[0].body);
  std::uint32_t w = 0, h = 0;
  if (!entry.skip(24) || !entry.u16(w) || !entry.u16(h) || w == 0 || h == 0) return false;
  track.width = static_cast<int>(w);
  track.height = static_cast<int>(h);
  return true;
}

// Decode times: every delta a plain positive one (libav rewrites huge deltas as corrections).
bool mp4_read_stts(const Mp4Box& stts, Mp4Track& track) {
  Mp4Fields f(stts.body);
  std::uint32_t version = 0, entries = 0;
  if (!f.version(version) || !f.u32(entries) || entries == 0 || f.left() / 8 < entries) return false;
  for (std::uint32_t i = 0; i < entries; ++i) {
    std::uint32_t count = 0, delta = 0;
    if (!f.u32(count) || !f.u32(delta)) return false;
    if (delta == 0 || delta > static_cast<std::uint32_t>(INT32_MAX)) return false;
    track.stts_samples += count;
    track.stts_duration += std::uint64_t{count} * delta;  // below 2^32 * 2^31 * 2^32 entries: no overflow
    if (track.stts_samples > static_cast<std::uint64_t>(INT_MAX) ||
        track.stts_duration > static_cast<std::uint64_t>(INT64_MAX / 2))
      return false;
  }
  return true;
}

// Sample sizes, chunks and their offsets: every frame must lie inside the file, as libav reads the first
// ones before it answers.
bool mp4_read_sample_tables(const std::vector<Mp4Box>& stbl, std::uint64_t file_size, Mp4Track& track) {
  bool twice = false;
  const Mp4Box* stsz = mp4_only(stbl, mp4_fourcc("stsz"), &twice);
  const Mp4Box* stsc = mp4_only(stbl, mp4_fourcc("stsc"), &twice);
  const Mp4Box* stco = mp4_only(stbl, mp4_fourcc("stco"), &twice);
  const Mp4Box* co64 = mp4_only(stbl, mp4_fourcc("co64"), &twice);
  const Mp4Box* stss = mp4_only(stbl, mp4_fourcc("stss"), &twice);
  if (twice || stsz == nullptr || stsc == nullptr || (stco == nullptr) == (co64 == nullptr)) return false;
  std::uint32_t version = 0, sample_size = 0, samples = 0, chunk_runs = 0, chunks = 0;
  if (stss != nullptr) {
    Mp4Fields keys(stss->body);
    std::uint32_t entries = 0;
    if (!keys.version(version) || !keys.u32(entries) || keys.left() / 4 < entries) return false;
  }
  Mp4Fields sizes(stsz->body);
  if (!sizes.version(version) || !sizes.u32(sample_size) || !sizes.u32(samples)) return false;
  if (samples != track.stts_samples || (sample_size == 0 && sizes.left() / 4 < samples)) return false;
  Mp4Fields runs(stsc->body);
  if (!runs.version(version) || !runs.u32(chunk_runs) || chunk_runs == 0 || runs.left() / 12 < chunk_runs) return false;
  const bool wide = co64 != nullptr;
  Mp4Fields offsets(wide ? co64->body : stco->body);
  if (!offsets.version(version) || !offsets.u32(chunks) || chunks == 0 || offsets.left() / (wide ? 8 : 4) < chunks)
    return false;

  // Runs of chunks with the same number of samples, from chunk 1 up, all of the one description.
  std::uint32_t first = 0, per_chunk = 0, description = 0;
  if (!runs.u32(first) || !runs.u32(per_chunk) || !runs.u32(description) || first != 1) return false;
  std::uint32_t runs_left = chunk_runs - 1, next_first = 0;
  auto read_next_run = [&] { return runs.u32(next_first); };
  if (runs_left > 0 && !read_next_run()) return false;
  std::uint64_t walked = 0;
  for (std::uint32_t chunk = 1; chunk <= chunks; ++chunk) {
    while (runs_left > 0 && chunk == next_first) {
      if (!runs.u32(per_chunk) || !runs.u32(description)) return false;
      --runs_left;
      const std::uint32_t this_first = next_first;
      if (runs_left > 0 && (!read_next_run() || next_first <= this_first)) return false;
    }
    if (per_chunk == 0 || description != 1) return false;
    std::uint64_t at = 0;
    if (wide) {
      if (!offsets.u64(at)) return false;
    } else {
      std::uint32_t small = 0;
      if (!offsets.u32(small)) return false;
      at = small;
    }
    for (std::uint32_t i = 0; i < per_chunk; ++i) {
      if (walked >= samples) return false;
      std::uint32_t size = sample_size;
      if (sample_size == 0 && !sizes.u32(size)) return false;
      if (size == 0 || at > file_size || size > file_size - at) return false;
      at += size;
      ++walked;
    }
  }
  return runs_left == 0 && walked == samples;
}

// Where the samples are: this file only (libav refuses references it cannot follow).
bool mp4_read_data_reference(const std::vector<Mp4Box>& minf) {
  bool twice = false;
  const Mp4Box* dinf = mp4_only(minf, mp4_fourcc("dinf"), &twice);
  if (dinf == nullptr || twice) return false;
  std::vector<Mp4Box> list;
  if (!mp4_children(dinf->body, list)) return false;
  const Mp4Box* dref = mp4_only(list, mp4_fourcc("dref"), &twice);
  if (dref == nullptr || twice) return false;
  Mp4Fields f(dref->body);
  std::uint32_t version = 0, entries = 0, entry_flags = 0;
  if (!f.version(version) || !f.u32(entries) || entries != 1) return false;
  std::vector<Mp4Box> refs;
  if (!mp4_children(dref->body.subspan(8), refs) || refs.size() != 1 || refs[0].type != mp4_fourcc("url "))
    return false;
  // Flag 1: the media data is in this same file.
  Mp4Fields url(refs[0].body);
  return url.u32(entry_flags) && entry_flags == 1;
}

bool mp4_read_edit(const Mp4Box& edts, Mp4Track& track) {
  std::vector<Mp4Box> list;
  bool twice = false;
  if (!mp4_children(edts.body, list)) return false;
  const Mp4Box* elst = mp4_only(list, mp4_fourcc("elst"), &twice);
  if (elst == nullptr || twice) return false;
  Mp4Fields f(elst->body);
  std::uint32_t version = 0, entries = 0, rate = 0;
  std::uint64_t segment = 0, media_time = 0;
  // One edit that starts the track at its beginning, at normal speed.
  if (!f.version(version) || !f.u32(entries) || entries != 1) return false;
  if (!f.sized(version, segment) || !f.sized(version, media_time) || !f.u32(rate)) return false;
  if (media_time != 0 || rate != 0x00010000u) return false;
  track.has_edit = true;
  track.edit_duration = segment;
  return true;
}

// The video track of a trak box; false when it is another kind of track. *bad when it is one we do not read.
bool mp4_read_video_track(const Mp4Box& trak, std::uint64_t file_size, Mp4Track& track, bool& bad) {
  std::vector<Mp4Box> children, mdia, minf, stbl;
  bool twice = false;
  if (!mp4_children(trak.body, children)) return bad = true, false;
  const Mp4Box* media = mp4_only(children, mp4_fourcc("mdia"), &twice);
  if (media == nullptr || twice || !mp4_children(media->body, mdia)) return bad = true, false;
  const Mp4Box* hdlr = mp4_only(mdia, mp4_fourcc("hdlr"), &twice);
  if (hdlr == nullptr || twice) return bad = true, false;
  if (mp4_handler(*hdlr) != mp4_fourcc("vide")) return false;

  const Mp4Box* mdhd = mp4_only(mdia, mp4_fourcc("mdhd"), &twice);
  const Mp4Box* info = mp4_only(mdia, mp4_fourcc("minf"), &twice);
  const Mp4Box* edts = mp4_only(children, mp4_fourcc("edts"), &twice);
  if (twice || mdhd == nullptr || info == nullptr || !mp4_time_header(*mdhd, track.timescale, track.media_duration))
    return bad = true, false;
  if (edts != nullptr && !mp4_read_edit(*edts, track)) return bad = true, false;
  if (!mp4_children(info->body, minf) || !mp4_read_data_reference(minf)) return bad = true, false;
  const Mp4Box* table = mp4_only(minf, mp4_fourcc("stbl"), &twice);
  if (table == nullptr || twice || !mp4_children(table->body, stbl)) return bad = true, false;
  const Mp4Box* stsd = mp4_only(stbl, mp4_fourcc("stsd"), &twice);
  const Mp4Box* stts = mp4_only(stbl, mp4_fourcc("stts"), &twice);
  // Reordered frames (ctts) and compact sizes (stz2) shift or hide what libav derives.
  if (twice || stsd == nullptr || stts == nullptr || mp4_only(stbl, mp4_fourcc("ctts"), &twice) != nullptr ||
      mp4_only(stbl, mp4_fourcc("stz2"), &twice) != nullptr)
    return bad = true, false;
  if (!mp4_read_stsd(*stsd, track) || !mp4_read_stts(*stts, track) || !mp4_read_sample_tables(stbl, file_size, track))
    return bad = true, false;
  return true;
}

// av_rescale's rounding to nearest, halves away from zero (all values here are positive).
std::uint64_t mp4_rescale(std::uint64_t value, std::uint64_t to, std::uint64_t from) {
  const Mp4Wide scaled = static_cast<Mp4Wide>(value) * to + from / 2;
  const Mp4Wide result = scaled / from;
  return result > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(result);
}

std::optional<platform::VideoFileInfo> mp4_read_moov(std::span<const std::uint8_t> moov, std::uint64_t file_size) {
  // A cover picture becomes a second video stream in libav: leave such files to it.
  static constexpr std::string_view kCover = "covr";
  const std::string_view text(reinterpret_cast<const char*>(moov.data()), moov.size());
  if (text.find(kCover) != std::string_view::npos) return std::nullopt;

  std::vector<Mp4Box> boxes;
  if (!mp4_children(moov, boxes)) return std::nullopt;
  bool twice = false;
  const Mp4Box* mvhd = mp4_only(boxes, mp4_fourcc("mvhd"), &twice);
  if (mvhd == nullptr || twice || mp4_only(boxes, mp4_fourcc("mvex"), &twice) != nullptr ||
      mp4_only(boxes, mp4_fourcc("cmov"), &twice) != nullptr)
    return std::nullopt;
  std::uint64_t movie_scale = 0, movie_duration = 0;
  if (!mp4_time_header(*mvhd, movie_scale, movie_duration) || movie_scale == 0 || movie_scale > INT_MAX)
    return std::nullopt;

  Mp4Track video;
  int videos = 0;
  for (const Mp4Box& b : boxes) {
    if (b.type != mp4_fourcc("trak")) continue;
    Mp4Track track;
    bool bad = false;
    const bool is_video = mp4_read_video_track(b, file_size, track, bad);
    if (bad) return std::nullopt;
    if (!is_video) continue;
    video = track;
    ++videos;
  }
  if (videos != 1) return std::nullopt;

  // The stream's length is the media header's, the decode times' and the edit's alike, or libav's
  // choice among them would have to be repeated here.
  if (video.timescale == 0 || video.timescale > INT_MAX || video.media_duration == 0 || video.stts_samples == 0 ||
      video.media_duration != video.stts_duration)
    return std::nullopt;
  if (video.has_edit && mp4_rescale(video.edit_duration, video.timescale, movie_scale) != video.media_duration)
    return std::nullopt;

  // The average rate as libav reduces it (timescale x frames / duration), kept only when exact.
  const Mp4Wide rate_num = static_cast<Mp4Wide>(video.timescale) * video.stts_samples;
  std::uint64_t num = 0, den = video.stts_duration;
  {
    Mp4Wide a = rate_num, b = den;
    while (b != 0) {
      const Mp4Wide t = a % b;
      a = b;
      b = t;
    }
    const Mp4Wide n = rate_num / a, d = den / a;
    if (n > INT_MAX || d > INT_MAX) return std::nullopt;
    num = static_cast<std::uint64_t>(n);
    den = static_cast<std::uint64_t>(d);
  }

  platform::VideoFileInfo info;
  info.duration_s = static_cast<double>(video.media_duration) * (1.0 / static_cast<double>(video.timescale));
  info.frame_rate = static_cast<double>(num) / static_cast<double>(den);
  info.frame_count = static_cast<long>(video.stts_samples);
  info.width = video.width;
  info.height = video.height;
  if (!std::isfinite(info.duration_s) || !(info.duration_s > 0)) return std::nullopt;
  return info;
}

class Mp4SpanBytes final : public Mp4Bytes {
 public:
  explicit Mp4SpanBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset) return false;
    if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace

std::optional<platform::VideoFileInfo> read_mp4_header(Mp4Bytes& file) {
  const std::uint64_t size = file.size();
  std::uint64_t at = 0;
  std::vector<std::uint8_t> moov;
  bool have_moov = false;
  for (int box = 0; at < size; ++box) {
    if (box >= kMp4MaxTopBoxes || size - at < 8) return std::nullopt;
    std::uint8_t head[16];
    if (!file.read(at, std::span(head, 8))) return std::nullopt;
    std::uint64_t box_size = mp4_be32(head);
    const std::uint32_t type = mp4_be32(head + 4);
    std::uint64_t header = 8;
    if (box_size == 1) {
      if (size - at < 16 || !file.read(at + 8, std::span(head + 8, 8))) return std::nullopt;
      box_size = mp4_be64(head + 8);
      header = 16;
    } else if (box_size == 0) {
      box_size = size - at;  // the last box runs to the end of the file
    }
    if (box_size < header || box_size > size - at) return std::nullopt;  // cut short: libav decides
    if (box == 0 && type != mp4_fourcc("ftyp")) return std::nullopt;
    if (type == mp4_fourcc("moof")) return std::nullopt;
    if (type == mp4_fourcc("moov")) {
      if (have_moov || box_size - header > kMp4MaxMoovBytes) return std::nullopt;
      moov.resize(static_cast<std::size_t>(box_size - header));
      if (!file.read(at + header, moov)) return std::nullopt;
      have_moov = true;
    }
    at += box_size;
  }
  if (!have_moov) return std::nullopt;
  auto info = mp4_read_moov(moov, size);
  if (info) g_mp4_headers_read.fetch_add(1, std::memory_order_relaxed);
  return info;
}

std::optional<platform::VideoFileInfo> read_mp4_header(std::span<const std::uint8_t> file) {
  Mp4SpanBytes bytes(file);
  return read_mp4_header(bytes);
}

long mp4_headers_read() { return g_mp4_headers_read.load(std::memory_order_relaxed); }

}  // namespace engine
