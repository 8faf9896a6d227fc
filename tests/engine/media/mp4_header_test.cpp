// The MP4 header reader: the same numbers as libav for the files it answers, and no answer (libav then
// decides) for damaged or unusual ones, without ever reading past what it was given.
#include "engine/media/mp4_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/media/video_probe.h"
#include "engine/media/video_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using Mp4Data = std::vector<std::uint8_t>;

// A file that cannot be opened yields an empty vector rather than a failure, so callers notice a
// wrong path by the reader refusing the bytes.
Mp4Data mp4_read_bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncating matters because names are reused: a shorter file must not keep the tail of a longer
// one. The stream closes on return, so the bytes can be read back at once.
void mp4_write_bytes(const std::string& file, const Mp4Data& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The tests below rely on this clip's contents as well as its numbers: they overwrite its elst,
// stss, ilst, udta and vide fields, so a replacement needs all of them, plus 4 frames in 1 second.
const std::string kMp4ShippedClip = std::string(AMB_SOURCE_DIR) + "/assets/media/crosspromo/potl.mp4";

// Offset of the first box of a type (its size field), or npos.
std::size_t mp4_box_at(const Mp4Data& bytes, const char* type) {
  // Starts at 4 because a box's type follows its four size bytes. This searches raw bytes and does
  // not walk the box tree, so the same four letters inside a payload would match too. It also
  // finds the handler name "vide", which is no box.
  for (std::size_t i = 4; i + 4 <= bytes.size(); ++i)
    if (std::memcmp(bytes.data() + i, type, 4) == 0) return i - 4;
  return std::string::npos;
}

// Writes big-endian, as MP4 stores numbers: 0x00020000 becomes the bytes 00 02 00 00. The vector
// is not grown, so the four bytes from at must already exist.
void mp4_put32(Mp4Data& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

std::uint32_t mp4_get32(const Mp4Data& bytes, std::size_t at) {
  // Each byte is widened to 32 unsigned bits before the shift; otherwise a first byte of 0x80 or
  // more would be shifted into the sign bit of an int.
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) | (std::uint32_t{bytes[at + 2]} << 8) |
         bytes[at + 3];
}

// Doubles are compared exactly on purpose: the header reader replaces libav's answer, so close is
// not enough and both must arrive at the very same value.
void mp4_expect_same(const platform::VideoFileInfo& a, const platform::VideoFileInfo& b) {
  EXPECT_EQ(a.duration_s, b.duration_s);
  EXPECT_EQ(a.frame_count, b.frame_count);
  EXPECT_EQ(a.frame_rate, b.frame_rate);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
}

// The header reader takes bytes in memory while libav is given a file, so this fixture supplies a
// folder in which the same bytes can be put before both.
class Mp4Header : public testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

  // What libav reports for these bytes (none when it refuses them).
  std::optional<platform::VideoFileInfo> libav_facts(const Mp4Data& bytes, std::string* error) {
    mp4_write_bytes(path("probe.mp4"), bytes);
    // Goes straight to libav. The ordinary platform probe can answer a plain MP4 from its header
    // alone, which would leave the reader compared with itself.
    return engine::probe_video_file_with_libav(path("probe.mp4"), error);
  }

  test::TempFolder dir_;
};

TEST_F(Mp4Header, answers_written_and_shipped_videos_exactly_as_libav) {
  struct Case {
    double seconds;
    int fps, width, height;
  };
  // Lengths, rates and sizes all vary, including a half second: 0.5 s at 10 fps is 5 frames.
  const Case cases[] = {{2.0, 25, 64, 48}, {1.0, 30, 32, 32}, {0.5, 10, 48, 16}, {3.0, 24, 16, 16}, {1.5, 60, 128, 72}};
  std::vector<std::string> files{kMp4ShippedClip};
  for (const Case& c : cases) {
    // The list already holds the shipped clip, so the names run from clip1.mp4 to clip5.mp4 and no
    // case overwrites another.
    const std::string file = path("clip" + std::to_string(files.size()) + ".mp4");
    std::string error;
    ASSERT_TRUE(engine::write_test_video(file, c.seconds, c.fps, c.width, c.height, &error)) << error;
    files.push_back(file);
  }
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const Mp4Data bytes = mp4_read_bytes(file);
    const auto header = engine::read_mp4_header(bytes);
    std::string error;
    const auto libav = engine::probe_video_file_with_libav(file, &error);
    // Checked before the header's answer, so a file that libav itself refuses is not blamed on the
    // reader.
    ASSERT_TRUE(libav.has_value()) << error;
    ASSERT_TRUE(header.has_value()) << "a plain MP4 the header reader should answer";
    mp4_expect_same(*header, *libav);
  }
  // Fixed numbers as well as the comparison: if both sides went wrong in the same way, the loop
  // above would not notice.
  const auto shipped = engine::read_mp4_header(mp4_read_bytes(kMp4ShippedClip));
  ASSERT_TRUE(shipped);
  EXPECT_EQ(shipped->frame_count, 4);
  EXPECT_EQ(shipped->duration_s, 1.0);
}

// Every way a header can be cut short, overstate a size or hold something libav treats specially:
// the reader gives no answer, so libav has the last word.
TEST_F(Mp4Header, leaves_damaged_and_unusual_files_to_libav) {
  const Mp4Data clip = mp4_read_bytes(kMp4ShippedClip);
  // The untouched clip must be answered first, or the refusals below would prove nothing about the
  // changes.
  ASSERT_TRUE(engine::read_mp4_header(clip));
  const std::size_t moov = mp4_box_at(clip, "moov"), elst = mp4_box_at(clip, "elst"), mdhd = mp4_box_at(clip, "mdhd");
  const std::size_t stsd = mp4_box_at(clip, "stsd"), stts = mp4_box_at(clip, "stts"), ftyp = mp4_box_at(clip, "ftyp");
  ASSERT_NE(moov, std::string::npos);
  ASSERT_NE(elst, std::string::npos);

  // A change receives the offset of its box's size field. Rows with offset 0 ignore it and look up
  // their own place in the copy.
  struct Case {
    const char* name;
    void (*change)(Mp4Data&, std::size_t);
    std::size_t at;
  };
  // Offsets count from the size field: type at 4, version and flags at 8. In stts, 12 is the entry
  // count and 20 the first entry's frame delta. In elst, 16 is the duration, 20 the start and 24
  // the speed, where 0x00020000 is 2.0 in 16.16 fixed point. In mdhd, 20 is the timescale and 24
  // the duration. These positions hold for version 0 boxes.
  const Case cases[] = {
      {"moov larger than the file", [](Mp4Data& b, std::size_t at) { mp4_put32(b, at, mp4_get32(b, at) + 1); }, moov},
      {"moov smaller than its header", [](Mp4Data& b, std::size_t at) { mp4_put32(b, at, 4); }, moov},
      {"moov with a huge 64-bit size",
       [](Mp4Data& b, std::size_t at) {
         // A size of 1 says that the real size is the eight bytes after the type. Filling their
         // upper half makes it far larger than the file and than 32 bits can hold.
         mp4_put32(b, at, 1);
         mp4_put32(b, at + 8, 0x7fffffff);
       },
       moov},
      {"no file type first", [](Mp4Data& b, std::size_t at) { std::memcpy(b.data() + at + 4, "free", 4); }, ftyp},
      {"no moov", [](Mp4Data& b, std::size_t at) { std::memcpy(b.data() + at + 4, "skip", 4); }, moov},
      {"a child box past its parent", [](Mp4Data& b, std::size_t at) { mp4_put32(b, at, 0x10000); }, stts},
      {"a child box of size 0", [](Mp4Data& b, std::size_t at) { mp4_put32(b, at, 0); }, stts},
      {"stts entries past the box", [](Mp4Data& b, std::size_t at) { mp4_put32(b, at + 12, 0x40000000); }, stts},
      {"a zero frame delta", [](Mp4Data& b, std::size_t at) { mp4_put32(b, at + 20, 0); }, stts},
      {"a negative frame delta", [](Mp4Data& b, std::size_t at) { mp4_put32(b, at + 20, 0xfffff000); }, stts},
      {"an edit that skips the start", [](Mp4Data& b, std::size_t at) { mp4_put32(b, at + 20, 1); }, elst},
      {"an edit at double speed", [](Mp4Data& b, std::size_t at) { mp4_put32(b, at + 24, 0x00020000); }, elst},
      {"an edit shorter than the track", [](Mp4Data& b, std::size_t at) { mp4_put32(b, at + 16, 500); }, elst},
      {"a media header of unknown version", [](Mp4Data& b, std::size_t at) { b[at + 8] = 2; }, mdhd},
      {"a media timescale of 0", [](Mp4Data& b, std::size_t at) { mp4_put32(b, at + 20, 0); }, mdhd},
      {"a media duration unlike the frames'", [](Mp4Data& b, std::size_t at) { mp4_put32(b, at + 24, 16383); }, mdhd},
      {"an unknown codec", [](Mp4Data& b, std::size_t at) { std::memcpy(b.data() + at + 20, "xxxx", 4); }, stsd},
      {"two sample descriptions", [](Mp4Data& b, std::size_t at) { mp4_put32(b, at + 12, 2); }, stsd},
      {"reordered frames",
       [](Mp4Data& b, std::size_t) { std::memcpy(b.data() + mp4_box_at(b, "stss") + 4, "ctts", 4); }, 0},
      {"a cover picture", [](Mp4Data& b, std::size_t) { std::memcpy(b.data() + mp4_box_at(b, "ilst") + 4, "covr", 4); },
       0},
      {"fragments", [](Mp4Data& b, std::size_t) { std::memcpy(b.data() + mp4_box_at(b, "udta") + 4, "mvex", 4); }, 0},
      {"not a video track",
       [](Mp4Data& b, std::size_t) { std::memcpy(b.data() + mp4_box_at(b, "vide") + 4, "soun", 4); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy each time keeps one change from hiding behind another. The changes overwrite in
    // place, so offsets found in the intact clip stay right.
    Mp4Data changed = clip;
    c.change(changed, c.at);
    EXPECT_FALSE(engine::read_mp4_header(changed).has_value());
  }

  // Tries each length from empty to one byte short of whole; even the last missing byte must lead
  // to a refusal.
  for (std::size_t size = 0; size < clip.size(); ++size) {
    SCOPED_TRACE(size);
    // The copy is exactly as long as the cut, so a read past its end leaves the vector instead of
    // landing in the rest of the clip.
    const Mp4Data cut(clip.begin(), clip.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(engine::read_mp4_header(cut).has_value());
  }
}

// Random damage anywhere in the header but the codec's own setup: when the reader still answers, libav
// answers alike. (The codec's setup is only checked by decoding a frame: the picture size is the
// container's here where libav takes the decoder's, and a damaged setup leaves libav without one.)
TEST_F(Mp4Header, damaged_headers_it_answers_agree_with_libav) {
  std::string error;
  ASSERT_TRUE(engine::write_test_video(path("whole.mp4"), 1, 10, 32, 16, &error)) << error;
  const Mp4Data clip = mp4_read_bytes(path("whole.mp4"));
  const std::size_t moov = mp4_box_at(clip, "moov"), stsd = mp4_box_at(clip, "stsd");
  ASSERT_NE(moov, std::string::npos);
  ASSERT_NE(stsd, std::string::npos);
  const std::size_t stsd_end = stsd + mp4_get32(clip, stsd);
  // A fixed seed repeats the same damage on each run with the same standard library, so a failing
  // round can be looked at again.
  std::mt19937 random(5);
  // The range is shortened by the length of stsd, and the next step moves the upper part past it.
  // With stsd at 300 to 450 in a 1000-byte file, draws end at 849: 299 stays, 300 becomes 450 and
  // 849 becomes 999.
  std::uniform_int_distribution<std::size_t> position(moov, clip.size() - 1 - (stsd_end - stsd));
  auto outside_codec_setup = [&](std::size_t p) { return p < stsd ? p : p + (stsd_end - stsd); };
  int answered = 0;
  for (int round = 0; round < 600; ++round) {
    Mp4Data damaged = clip;
    // One, two or three bytes are hit, depending on the round. A draw may repeat a position or the
    // old value, which does no harm here.
    for (int i = 0; i < 1 + round % 3; ++i) {
      const std::size_t at = outside_codec_setup(position(random));
      damaged[at] = static_cast<std::uint8_t>(random());
    }
    const auto header = engine::read_mp4_header(damaged);
    // Refusing is a correct outcome for damage; only an answer has to be justified.
    if (!header) continue;
    ++answered;
    SCOPED_TRACE(round);
    std::string why;
    const auto libav = libav_facts(damaged, &why);
    // Once the reader has answered, libav must accept the same bytes too, or the shortcut would
    // let through a file that libav refuses.
    ASSERT_TRUE(libav.has_value()) << why;
    mp4_expect_same(*header, *libav);
  }
  // Without this, a reader that refused each damaged file would pass with no comparison made.
  EXPECT_GT(answered, 0) << "damage to names and padding leaves the numbers readable";
}

}  // namespace
