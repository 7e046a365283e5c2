// Writing packs to data streams and reading them back.

#include "CPackUtils.h"

#include <gtest/gtest.h>

#include <string>

#include "PackTestSupport.h"
#include "TestErrors.h"
#include "TestStreams.h"
#include "upkPack.h"

namespace {

// Builds a record that holds a list and a number, so the conversions are tried on a nested pack as
// well as on a plain item.
Pack samplePack() {
  Pack nested = Pack::list(), pack = Pack::record();
  EXPECT_EQ(1, upkListAppendPtr(nested.get(), "Shrt"_4cc, "\x01\x02", 2));
  EXPECT_EQ(1, upkRecPutPack(pack.get(), "list"_4cc, nested.get()));
  EXPECT_EQ(1, upkRecPutDouble(pack.get(), "dble"_4cc, 0.25));
  return pack;
}

TEST(PackStreams, WriteInTheExternalFormAndReadBack) {
  Pack pack = samplePack();
  const std::string original = pack.bytes();
  MemoryStream stream;
  stream.bytes = std::string(1000, 'z');  // the old contents are cut away
  ASSERT_EQ(1, CPackUtils::writePackToDataStream(pack.get(), &stream));
  // The stream gets the pack in another form, yet the pack in memory has to read the same after
  // the write as before it.
  EXPECT_EQ(original, pack.bytes());
  EXPECT_EQ(original.size(), stream.bytes.size());
  // In the external form the letters of the type code stand in reading order.
  EXPECT_EQ("reco", stream.bytes.substr(0, 4));

  unsigned char** read = nullptr;
  ASSERT_EQ(1, CPackUtils::readPackFromDataStream(&stream, &read));
  EXPECT_EQ(original, Pack::adopt(read).bytes());
}

TEST(PackStreams, AFailingStreamLeavesThePackAsItWas) {
  // Each value makes the stream fail at a different point of the write, and the pack must be
  // unchanged whichever it is.
  for (int failAt : {2, 4, 7, 8}) {
    SCOPED_TRACE(failAt);
    Pack pack = samplePack();
    const std::string original = pack.bytes();
    MemoryStream stream;
    stream.failAt = failAt;
    EXPECT_EQ(0, CPackUtils::writePackToDataStream(pack.get(), &stream));
    EXPECT_EQ(original, pack.bytes());
  }
}

TEST(PackStreams, AnUnconvertiblePackIsNotWritten) {
  Pack pack = Pack::record();
  // The item claims to be a pack but holds three bytes that are none. The conversion fails on it
  // before the stream is touched, which is why the call counter is still zero below.
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), "Abcd"_4cc, "PACK"_4cc, "xyz", 3));
  const std::string original = pack.bytes();
  MemoryStream stream;
  EXPECT_EQ(0, CPackUtils::writePackToDataStream(pack.get(), &stream));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(0, stream.calls);
  EXPECT_EQ(original, pack.bytes());
}

TEST(PackStreams, ReadingRefusesWhatIsNoPack) {
  // In the last case the words end right after the item's type, so the data the item announces
  // lies beyond the stream.
  const struct {
    const char* name;
    std::string bytes;
    unsigned error;
  } cases[] = {
      {"empty stream", "", 1003},
      {"unconvertible item", reversedWords(wordBytes({"reco"_4cc, 1, 0, "Abcd"_4cc, "PACK"_4cc})), 1003},
      {"item past the end", reversedWords(wordBytes({"list"_4cc, 1, 8, "Long"_4cc})), 1003},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream stream;
    stream.bytes = c.bytes;
    // A non-null start value that is never followed; it shows that a refused read sets the result
    // to null.
    unsigned char** out = reinterpret_cast<unsigned char**>(&stream);
    EXPECT_EQ(0, CPackUtils::readPackFromDataStream(&stream, &out));
    EXPECT_EQ(c.error, takeError());
    EXPECT_EQ(nullptr, out);
  }
  MemoryStream failing;
  failing.bytes = wordBytes({"reco"_4cc, 0});
  failing.failAt = 6;
  unsigned char** out = nullptr;
  EXPECT_EQ(0, CPackUtils::readPackFromDataStream(&failing, &out));
  EXPECT_EQ(nullptr, out);
}

// A held pack is replaced only by a stream's pack that the caller accepts;
// a null, unreadable or refused stream leaves it as it was.
TEST(PackStreams, ReplacingAHeldPackTakesOnlyAnAcceptedOne) {
  Pack stored = samplePack();
  MemoryStream stream;
  ASSERT_EQ(1, CPackUtils::writePackToDataStream(stored.get(), &stream));
  MemoryStream noPack;
  noPack.bytes = "junk";
  const auto any = [](unsigned char**) { return true; };
  const auto none = [](unsigned char**) { return false; };
  // The refused and the accepted case read the same stream in turn, right after it was written.
  // The last one can succeed only if reading starts at the beginning again.
  const struct {
    const char* name;
    IDataStream* stream;
    bool accepts;
    int replaced;
  } cases[] = {{"no stream", nullptr, true, 0},
               {"no pack", &noPack, true, 0},
               {"refused", &stream, false, 0},
               {"accepted", &stream, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pack mine = Pack::record();
    EXPECT_EQ(1, upkRecPutDouble(mine.get(), "mine"_4cc, 1.5));
    const std::string before = mine.bytes();
    // The held handle is the caller's: the call disposes of it when it
    // replaces it, so the test holds a copy of its own.
    unsigned char** held = nullptr;
    ASSERT_EQ(1, ummNewHdlFromPtr(before.data(), u32(before.size()), &held));
    EXPECT_EQ(c.replaced, CPackUtils::replacePackFromDataStream(c.stream, c.accepts ? any : none, &held));
    // A case that replaces nothing may leave an error behind; clearing it keeps the cases
    // independent.
    uerResetError();
    // Whichever pack held refers to now is adopted here, the old one or the new one, so both
    // outcomes are compared and cleaned up the same way.
    EXPECT_EQ(c.replaced ? stored.bytes() : before, Pack::adopt(held).bytes());
  }
}

}  // namespace
