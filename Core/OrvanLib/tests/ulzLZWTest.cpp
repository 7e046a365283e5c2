#include "ulzLZW.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "ummBits.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes compress(const Bytes& input) {
  Bytes out(input.size() * 5 + 8);
  unsigned char* source = const_cast<unsigned char*>(input.data());
  unsigned char* destination = out.data();
  unsigned char* end = ulzCompressLZW(&source, &destination, int(input.size()));
  EXPECT_EQ(end, destination);
  EXPECT_EQ(input.data() + input.size(), source);
  out.resize(size_t(end - out.data()));
  return out;
}

// Decodes with the bounded form from an allocation of exactly the stream's
// size, so a read past it shows under the address sanitizer.
int decompress(const Bytes& stream, Bytes* output) {
  auto copy = std::make_unique<unsigned char[]>(stream.size());
  std::copy(stream.begin(), stream.end(), copy.get());
  return ulzDecompressLZWBounded(copy.get(), u32(stream.size()), output->data(), int(output->size()));
}

std::vector<u32> nineBitCodes(const Bytes& stream, size_t count) {
  std::vector<u32> codes;
  for (size_t i = 0; i < count; ++i) codes.push_back(ummGetBits(stream.data(), u32(9 * i), 9));
  return codes;
}

TEST(LZW, EmptyInputIsClearThenEnd) {
  Bytes stream = compress({});
  EXPECT_EQ((Bytes{0x80, 0x40, 0x40}), stream);
  Bytes none;
  EXPECT_EQ(1, decompress(stream, &none));
  Bytes one(1);
  EXPECT_EQ(0, decompress(stream, &one));
}

TEST(LZW, SingleByte) {
  Bytes stream = compress({0x41});
  ASSERT_EQ(4u, stream.size());
  EXPECT_EQ((std::vector<u32>{256, 0x41, 257}), nineBitCodes(stream, 3));
  Bytes out(1);
  EXPECT_EQ(1, decompress(stream, &out));
  EXPECT_EQ(0x41, out[0]);
  Bytes none;
  EXPECT_EQ(0, decompress(stream, &none));
}

TEST(LZW, CodeForTheEntryStillBeingBuilt) {
  const Bytes input{'A', 'B', 'A', 'B', 'A', 'B', 'A'};
  Bytes stream = compress(input);
  EXPECT_EQ((std::vector<u32>{256, 'A', 'B', 258, 260, 257}), nineBitCodes(stream, 6));
  Bytes out(input.size());
  EXPECT_EQ(1, decompress(stream, &out));
  EXPECT_EQ(input, out);
}

TEST(LZW, UnusedBitsOfTheLastByteKeepTheBuffer) {
  Bytes out(8, 0xFF);
  const unsigned char byte = 0x41;
  unsigned char* source = const_cast<unsigned char*>(&byte);
  unsigned char* destination = out.data();
  ulzCompressLZW(&source, &destination, 1);
  EXPECT_EQ(0x1F, out[3] & 0x1F);  // 27 bits written, 5 left alone
  EXPECT_EQ(0xFF, out[4]);
}

// Random data over a small alphabet grows long strings; over the full byte
// range nearly every byte is a code, so the table fills and clears often.
Bytes randomInput(std::mt19937& rng, size_t size, unsigned alphabet) {
  Bytes input(size);
  for (auto& b : input) b = static_cast<unsigned char>(rng() % alphabet);
  return input;
}

TEST(LZW, RoundTripsLargeInputs) {
  std::mt19937 rng(1);
  for (unsigned alphabet : {1u, 2u, 16u, 256u}) {
    for (size_t size : {size_t(1) << 20, size_t(777777)}) {
      SCOPED_TRACE(testing::Message() << size << " bytes over " << alphabet);
      Bytes input = randomInput(rng, size, alphabet);
      Bytes out(size);
      ASSERT_EQ(1, decompress(compress(input), &out));
      ASSERT_EQ(input, out);
      Bytes unbounded(size);
      Bytes stream = compress(input);
      ASSERT_EQ(1, ulzDecompressLZW(stream.data(), unbounded.data(), int(size)));
      ASSERT_EQ(input, unbounded);
    }
  }
}

// The format's encoder written plainly, strings kept in a map: the codec must
// write exactly its bytes.
Bytes referenceCompress(const Bytes& input) {
  Bytes out(input.size() * 2 + 8);
  u32 bit = 0, width = 9, nextFree = 258;
  const auto put = [&](u32 code) {
    ummPutBits(code, out.data(), bit, width);
    bit += width;
  };
  std::map<std::pair<u32, unsigned char>, u32> strings;
  put(256);
  // The width and reset rules after entry nextFree - 1 was made.
  const auto afterEntry = [&] {
    if (nextFree == 512 || nextFree == 1024 || nextFree == 2048) {
      ++width;
    } else if (nextFree > 4092) {
      put(256);
      strings.clear();
      width = 9;
      nextFree = 258;
    }
  };
  if (!input.empty()) {
    u32 omega = input[0];
    for (size_t i = 1; i < input.size(); ++i) {
      const auto found = strings.find({omega, input[i]});
      if (found != strings.end()) {
        omega = found->second;
        continue;
      }
      put(omega);
      strings[{omega, input[i]}] = nextFree++;
      afterEntry();
      omega = input[i];
    }
    put(omega);
    ++nextFree;  // as if the last code had made an entry
    afterEntry();
  }
  put(257);
  out.resize((bit + 7) / 8);
  return out;
}

TEST(LZW, WritesExactlyTheFormatsBytes) {
  std::mt19937 rng(4);
  Bytes rows(300000);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<unsigned char>((i % 1024) / 4 + rng() % 3);
  const Bytes cases[] = {
      rows,                              // long strings, resets at any width
      randomInput(rng, 100000, 256),     // a reset every few kilobytes
      randomInput(rng, 200000, 2),       // strings of hundreds of bytes
      Bytes(100000, 7),                  // one run: the longest strings
      randomInput(rng, 1021, 256),       // ends beside the widening to 11 bits
  };
  for (const Bytes& input : cases) {
    SCOPED_TRACE(input.size());
    ASSERT_EQ(referenceCompress(input), compress(input));
  }
  for (size_t length = 0; length <= 4200; length += 7) {
    const Bytes part(rows.begin(), rows.begin() + length);
    ASSERT_EQ(referenceCompress(part), compress(part)) << length;
  }
}

TEST(LZW, RoundTripsAtEveryLengthAcrossWidthChangesAndResets) {
  // With 256 symbols nearly every byte adds an entry, so lengths up to 5000
  // end the stream on each side of entries 511, 1023, 2047 and 4092.
  std::mt19937 rng(2);
  Bytes input = randomInput(rng, 5000, 256);
  for (size_t length = 0; length <= input.size(); ++length) {
    Bytes part(input.begin(), input.begin() + length);
    Bytes out(length);
    ASSERT_EQ(1, decompress(compress(part), &out)) << length;
    ASSERT_EQ(part, out) << length;
  }
}

TEST(LZW, DestinationSizeRules) {
  const Bytes input{'A', 'B', 'A', 'B', 'A', 'B', 'A'};  // strings A, B, AB, ABA
  Bytes stream = compress(input);
  struct Case {
    size_t room;
    int result;
  } cases[] = {
      {7, 1},  // exact
      {4, 0},  // fills at the end of a string, but the stream goes on
      {5, 0},  // a string crosses the end
      {8, 0},  // the end code comes first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    Bytes out(c.room);
    EXPECT_EQ(c.result, decompress(stream, &out));
    const size_t filled = std::min(c.room, input.size());
    EXPECT_EQ(Bytes(input.begin(), input.begin() + filled), Bytes(out.begin(), out.begin() + filled));
  }
}

TEST(LZW, DamagedStreamsFail) {
  Bytes good = compress({'A', 'B', 'A', 'B', 'A', 'B', 'A'});
  Bytes out(7);

  Bytes notClear = good;
  notClear[0] = 0x00;  // first code 0..255
  EXPECT_EQ(0, decompress(notClear, &out));

  // clear, 'A', then 300 while the next free code is 258.
  Bytes tooHigh(5, 0);
  ummPutBits(256, tooHigh.data(), 0, 9);
  ummPutBits('A', tooHigh.data(), 9, 9);
  ummPutBits(300, tooHigh.data(), 18, 9);
  ummPutBits(257, tooHigh.data(), 27, 9);
  EXPECT_EQ(0, decompress(tooHigh, &out));

  // A table entry right after a clear refers to nothing.
  Bytes entryAfterClear(3, 0);
  ummPutBits(256, entryAfterClear.data(), 0, 9);
  ummPutBits(258, entryAfterClear.data(), 9, 9);
  EXPECT_EQ(0, decompress(entryAfterClear, &out));

  // Every cut loses at least part of the end code.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(0, decompress(Bytes(good.begin(), good.begin() + cut), &out));
  }
}

TEST(LZW, StreamWithoutEndCodeFailsWithinItsLength) {
  // A clear code followed by an endless run of code 'A' never fills a large
  // destination and never ends: the bounded decoder stops at the input's end.
  Bytes stream(600, 0);
  ummPutBits(256, stream.data(), 0, 9);
  for (u32 bit = 9; bit + 9 <= stream.size() * 8; bit += 9) ummPutBits('A', stream.data(), bit, 9);
  Bytes out(100000);
  EXPECT_EQ(0, decompress(stream, &out));
}

}  // namespace
