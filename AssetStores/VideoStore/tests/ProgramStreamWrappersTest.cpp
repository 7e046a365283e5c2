// The program-stream wrappers: presented sizes, the presented bytes against
// a layout the test assembles itself, read in pieces of many sizes and
// from scattered positions, the stream's edges, the refused sources, the
// container wrapper over FFmpeg's transport stream with and without a seek
// index, and FFmpeg reading the presented stream back.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "MPEGTestSupport.h"
#include "ProgramStreamWrappers.h"
#include "TestFolder.h"
#include "TestStreams.h"
#include "TransportDataStream.h"

namespace program_stream_wrappers_test {

using mpeg_test::ffmpeg;
using namespace std::string_literals;

// 32 bytes: a pack header of 14, a system header of 12 and the 6-byte head of a padding packet
// whose length 80 00 is 32768. With that many FF bytes behind it the lead-in ends at 32800, where
// the first unit starts.
const std::string kLeadIn =
    "\x00\x00\x01\xBA\x44\x00\x04\x00\x04\x01\x80\x00\x03\x00\x00\x00\x01\xBB\x00\x06\xC0\x00\x01\x02\x20\x00\x00\x00\x01\xBE\x80\x00"s;
// 23 bytes: the pack header of 14 again and a video packet head of 9. The packet length 80 00
// counts the last 3 bytes of this head too, which leaves 32768 - 3 = 32765 for elementary data and
// makes a full unit 32788 bytes.
const std::string kUnitHeader = "\x00\x00\x01\xBA\x44\x00\x04\x00\x04\x01\x80\x00\x03\x00\x00\x00\x01\xE0\x80\x00\x80\x00\x00"s;

// The presented bytes of `elementary`, assembled unit by unit.
std::string presented(const std::string& elementary) {
  std::string out = kLeadIn + std::string(32768, '\xFF');
  // A short last unit gets the same header, with the length of a full one.
  for (size_t at = 0; at < elementary.size(); at += 32765) out += kUnitHeader + elementary.substr(at, 32765);
  // A remainder costs a whole unit on top of its own bytes. For 10 bytes the size is 32800 + 10 +
  // 32788 = 65598, while lead-in, header and data end at 32833, so resize appends 32765 zeros. A
  // multiple of 32765 gets none.
  const size_t size = 32800 + elementary.size() + 23 * (elementary.size() / 32765) +
                      (elementary.size() % 32765 ? 32788 : 0);
  out.resize(size, '\0');
  return out;
}

// An elementary stream of `size` bytes that begins with a sequence header.
std::string elementaryBytes(size_t size, unsigned seed = 106) {
  // A fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = char(generator());
  // The start code is what the elementary wrapper accepts a source by; random bytes would be
  // refused. `size` should be at least 4, or the result is longer than asked for.
  return bytes.replace(0, 4, "\x00\x00\x01\xB3"s);
}

// A wrapper with the reference its creator owns.
template <class Wrapper>
struct tHeld {
  tHeld() : wrapper(Wrapper::create()) {}
  // The one reference is given back here, after a failed initialize too, so a holder must not be
  // copied. Declare the source before the holder: locals are destroyed in reverse order, and the
  // source then outlives its wrapper.
  ~tHeld() { wrapper->ExternalRelease(); }
  IDataStream* stream() { return wrapper->stream(); }
  Wrapper* wrapper;
};

// Everything the stream presents, in reads of `piece` bytes and a last
// short one.
std::string readAll(IDataStream* stream, u64 piece) {
  u64 size = 0;
  EXPECT_EQ(kcomSuccess, stream->getSize(&size));
  EXPECT_EQ(kcomSuccess, stream->setPos(0));
  std::string out(size, '\0');
  // The position is set once, before the loop, so each read also proves that the one before it
  // advanced the stream correctly. `piece` must not be 0, or the loop never ends.
  for (u64 at = 0; at < size; at += piece) {
    const u64 take = std::min(piece, size - at);
    // The text takes the place of the bytes, so the caller's comparison fails and shows where.
    if (stream->read(&out[at], take) != kcomSuccess) return "read failed at " + std::to_string(at);
  }
  return out;
}

TEST(ProgramStreamWrappers, PresentedSizes) {
  // The size does not grow steadily: 10 bytes present as 65598, but 32765 bytes, exactly one unit,
  // as 32800 + 23 + 32765 = 65588. The rows lie on both sides of that step.
  const struct {
    u64 elementary, presented;
  } cases[] = {
      {1, 32800 + 1 + 32788},     {10, 65598},
      {32764, 32800 + 32764 + 32788}, {32765, 65588},
      {32766, 32800 + 32766 + 23 + 32788}, {65530, 32800 + 65530 + 46},
  };
  for (const auto& c : cases) EXPECT_EQ(c.presented, CProgramStreamWrapper::presentedSize(c.elementary)) << c.elementary;
}

TEST(ProgramStreamWrappers, ATenByteStreamReadsAsLeadInOneUnitAndZeros) {
  MemoryStream source;
  source.bytes = elementaryBytes(10);
  tHeld<CTransportDataStream2> held;
  ASSERT_TRUE(held.wrapper->initialize(&source));
  u64 size = 0;
  ASSERT_EQ(kcomSuccess, held.stream()->getSize(&size));
  EXPECT_EQ(65598u, size);
  const std::string all = readAll(held.stream(), size);
  ASSERT_EQ(size, all.size());
  EXPECT_EQ("\x00\x00\x01\xBA"s, all.substr(0, 4));
  EXPECT_EQ(kUnitHeader, all.substr(32800, 23));
  EXPECT_EQ(source.bytes, all.substr(32823, 10));
  // The data ends at 32800 + 23 + 10 = 32833; everything from there on is fill.
  EXPECT_EQ(std::string(size - 32833, '\0'), all.substr(32833));
  EXPECT_EQ(presented(source.bytes), all);
}

// Pieces that cross the lead-in, the padding, unit headers and the
// elementary end, and reads from scattered positions.
TEST(ProgramStreamWrappers, AnyPieceAndAnyPositionReadsTheLayout) {
  // One full unit without fill; two units and a single byte in a third; three units and a
  // remainder of 100000 - 98295 = 1705.
  for (const size_t length : {size_t(32765), size_t(32765 * 2 + 1), size_t(100000)}) {
    MemoryStream source;
    source.bytes = elementaryBytes(length);
    tHeld<CTransportDataStream2> held;
    ASSERT_TRUE(held.wrapper->initialize(&source));
    const std::string expected = presented(source.bytes);
    // Small pieces split the headers. Pieces of 32788 are as long as a unit but start 12 bytes
    // before one, because the lead-in has 32800 bytes, so they cross a header each time. 50000
    // spans more than one unit.
    for (const u64 piece : {1u, 7u, 23u, 4096u, 32788u, 50000u}) {
      EXPECT_EQ(expected, readAll(held.stream(), piece)) << length << " in pieces of " << piece;
    }
    std::mt19937 generator(length);
    for (int i = 0; i < 200; ++i) {
      const u64 at = generator() % expected.size();
      // Cut to what is left, since a read past the end fails as a whole. The count can be 0, and
      // such a read has to succeed too.
      const u64 count = std::min<u64>(generator() % 40000, expected.size() - at);
      std::string got(count, '\0');
      ASSERT_EQ(kcomSuccess, held.stream()->setPos(at));
      ASSERT_EQ(kcomSuccess, held.stream()->read(got.data(), count)) << at << " " << count;
      ASSERT_EQ(expected.substr(at, count), got) << length << " at " << at << " for " << count;
      u64 position = 0;
      held.stream()->getPos(&position);
      // This may be the end of the stream, a position that reading reaches but setPos refuses.
      EXPECT_EQ(at + count, position);
    }
  }
}

TEST(ProgramStreamWrappers, PositionsStayInsideAndTheStreamIsReadOnly) {
  MemoryStream source;
  source.bytes = elementaryBytes(10);
  tHeld<CTransportDataStream2> held;
  ASSERT_TRUE(held.wrapper->initialize(&source));
  IDataStream* const stream = held.stream();
  const u64 size = 65598;
  EXPECT_NE(kcomSuccess, stream->setPos(size));
  EXPECT_EQ(kcomSuccess, stream->setPos(size - 1));
  // Starts at 1, so the zero expected below can only come from the read.
  char byte = 1;
  EXPECT_EQ(kcomSuccess, stream->read(&byte, 1));
  EXPECT_EQ(0, byte);
  EXPECT_NE(kcomSuccess, stream->read(&byte, 1));  // at the end
  EXPECT_NE(kcomSuccess, stream->movePos(-1));      // from the end no move is allowed
  ASSERT_EQ(kcomSuccess, stream->setPos(10));
  EXPECT_NE(kcomSuccess, stream->movePos(-11));
  // From 10 this would land on the end itself, which is refused just as in setPos; one byte less
  // lands on the last byte.
  EXPECT_NE(kcomSuccess, stream->movePos(int64(size - 10)));
  EXPECT_EQ(kcomSuccess, stream->movePos(int64(size - 11)));
  EXPECT_EQ(kcomSuccess, stream->setPos(size - 2));
  std::string two(3, '\0');
  // Two bytes are left: the read is refused, not shortened.
  EXPECT_NE(kcomSuccess, stream->read(two.data(), 3));
  EXPECT_EQ(kcomNotImplemented, stream->write("x", 1));
  EXPECT_EQ(kcomNotImplemented, stream->setSize(5));
  EXPECT_EQ(kcomSuccess, stream->flush());
}

TEST(ProgramStreamWrappers, TheElementaryWrapperRefusesWhatIsNoElementaryStream) {
  // A bare sequence start code with nothing behind it, a stream that begins with a pack header and
  // so is a program stream already, and an empty source.
  const std::vector<std::string> refused = {"\x00\x00\x01\xB3"s, "\x00\x00\x01\xBA\x44\x00\x04"s, ""s};
  for (const std::string& bytes : refused) {
    MemoryStream source;
    source.bytes = bytes;
    tHeld<CTransportDataStream2> held;
    EXPECT_FALSE(held.wrapper->initialize(&source)) << bytes.size();
  }
  tHeld<CTransportDataStream2> none;
  // A wrapper without a source has to answer later calls with a failure instead of reaching for
  // the source.
  EXPECT_FALSE(none.wrapper->initialize(nullptr));
  EXPECT_FALSE(none.wrapper->calculateStreamLength());
  char byte = 0;
  EXPECT_NE(kcomSuccess, none.stream()->read(&byte, 1));
}

// A transport stream of FFmpeg's, long enough for a seek index of a few
// entries, and the video FFmpeg copies out of it.
struct tProgramStream {
  // A constructor has no result, so a failure of either FFmpeg run shows as an empty `video`,
  // which each test asserts on first. Three seconds at a held rate of 4 Mbit/s are about 1.5 MB of
  // video.
  tProgramStream() {
    const std::string path = folder.path("a.ts");
    if (!ffmpeg("-f lavfi -i testsrc=size=352x288:rate=25 -t 3 -c:v mpeg2video -b:v 4M -minrate 4M -maxrate 4M "
                "-bufsize 2M -f mpegts " +
                path)) {
      return;
    }
    container.bytes = TestFolder::read(path);
    if (ffmpeg("-i " + path + " -map 0:v:0 -c:v copy -f mpeg2video " + folder.path("a.m2v"))) {
      video = TestFolder::read(folder.path("a.m2v"));
    }
  }
  TestFolder folder;
  MemoryStream container;
  std::string video;
};

TEST(ProgramStreamWrappers, TheContainerWrapperPresentsTheDemultiplexedVideo) {
  tProgramStream program;
  ASSERT_FALSE(program.video.empty());
  tHeld<CTransportDataStream3> parsed;
  // With size 0 and no index the wrapper has to work out both from the container; they are handed
  // to the second wrapper below.
  ASSERT_TRUE(parsed.wrapper->initialize(&program.container, 0, nullptr, 0));
  u64 elementary = 0;
  ASSERT_TRUE(parsed.wrapper->getBaseStreamSize(&elementary));
  EXPECT_EQ(program.video.size(), elementary);
  EXPECT_EQ(presented(program.video), readAll(parsed.stream(), 10000));
  const tPackage1* index = nullptr;
  u32 count = 0;
  ASSERT_TRUE(parsed.wrapper->getPackage1(&index, &count));
  ASSERT_GT(count, 1u);

  // A second wrapper given the size and the index reads the same bytes
  // without parsing the whole container first.
  MemoryStream again;
  again.bytes = program.container.bytes;
  tHeld<CTransportDataStream3> indexed;
  ASSERT_TRUE(indexed.wrapper->initialize(&again, elementary, index, count));
  const tPackage1* kept = nullptr;
  u32 keptCount = 0;
  indexed.wrapper->getPackage1(&kept, &keptCount);
  EXPECT_EQ(count, keptCount);
  // The index passed in belongs to the first wrapper, so the second must not depend on how long
  // that one lives.
  EXPECT_NE(index, kept);  // its own copy
  const std::string expected = presented(program.video);
  const u64 tail = expected.size() - 5000;
  std::string end(5000, '\0');
  // The tail is read before anything else, so the wrapper has to jump there by the index; reading
  // everything afterwards makes it go back to the start.
  ASSERT_EQ(kcomSuccess, indexed.stream()->setPos(tail));
  ASSERT_EQ(kcomSuccess, indexed.stream()->read(end.data(), end.size()));
  EXPECT_EQ(expected.substr(tail), end);
  EXPECT_EQ(expected, readAll(indexed.stream(), 7777));
}

TEST(ProgramStreamWrappers, TheContainerWrappersSizeAndFormatTest) {
  tProgramStream program;
  ASSERT_FALSE(program.video.empty());
  tHeld<CTransportDataStream3> held;
  ASSERT_TRUE(held.wrapper->initialize(&program.container, 0, nullptr, 0));
  // Unlike the elementary wrapper, this one lets its size be set, though not to 0. The new size
  // also bounds the positions: 40000 is then outside.
  EXPECT_NE(kcomSuccess, held.stream()->setSize(0));
  EXPECT_EQ(kcomSuccess, held.stream()->setSize(40000));
  u64 size = 0;
  held.stream()->getSize(&size);
  EXPECT_EQ(40000u, size);
  EXPECT_NE(kcomSuccess, held.stream()->setPos(40000));

  // The format test says no to a transport stream although initialize takes one, so its answer is
  // not a precondition for initialize.
  EXPECT_FALSE(CTransportDataStream3::checkFormat(&program.container));
  MemoryStream mxf;
  mxf.bytes = "\x06\x0E\x2B\x34\x02\x05\x01\x01"s;
  EXPECT_TRUE(CTransportDataStream3::checkFormat(&mxf));

  MemoryStream tiny;
  tiny.bytes = "\x00\x00\x01\xBA"s;
  tHeld<CTransportDataStream3> refused;
  EXPECT_FALSE(refused.wrapper->initialize(&tiny, 0, nullptr, 0));
  EXPECT_FALSE(refused.wrapper->initialize(nullptr, 0, nullptr, 0));
}

// A player that reads program streams finds the whole elementary stream
// in the presented one.
TEST(ProgramStreamWrappers, FFmpegReadsTheVideoBackOutOfThePresentedStream) {
  tProgramStream program;
  ASSERT_FALSE(program.video.empty());
  MemoryStream source;
  source.bytes = program.video;
  tHeld<CTransportDataStream2> held;
  ASSERT_TRUE(held.wrapper->initialize(&source));
  const std::string path = program.folder.writeFile("presented.mpg", readAll(held.stream(), 65536));
  const std::string copy = program.folder.path("back.m2v");
  // -f mpeg makes FFmpeg read the file as a program stream instead of guessing from its content.
  ASSERT_TRUE(ffmpeg("-f mpeg -i " + path + " -map 0:v:0 -c:v copy -f mpeg2video " + copy));
  const std::string back = TestFolder::read(copy);
  // More can come back than went in: the header of a short last unit claims 32765 bytes, so zeros
  // of the fill count as video. Only the beginning is compared for that reason.
  ASSERT_GE(back.size(), program.video.size());
  EXPECT_EQ(program.video, back.substr(0, program.video.size()));
}

}  // namespace program_stream_wrappers_test
