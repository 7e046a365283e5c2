#include "ummBits.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// A bit string kept one bool per bit: the model the helpers must agree with.
using Model = std::vector<bool>;

Model modelOf(const std::vector<unsigned char>& bytes) {
  Model bits(bytes.size() * 8);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = (bytes[i / 8] >> (7 - i % 8)) & 1;
  return bits;
}

std::vector<unsigned char> randomBytes(std::mt19937& rng, size_t count) {
  std::vector<unsigned char> bytes(count);
  for (auto& b : bytes) b = static_cast<unsigned char>(rng());
  return bytes;
}

constexpr size_t kBytes = 64;
constexpr u32 kBits = kBytes * 8;

class BitModel : public testing::Test {
 protected:
  // A random run inside the buffer, of at most `maxCount` bits.
  void pickRun(u32 maxCount, u32* first, u32* count) {
    *count = std::uniform_int_distribution<u32>(0, maxCount)(rng_);
    *first = std::uniform_int_distribution<u32>(0, kBits - *count)(rng_);
  }
  std::mt19937 rng_{20261217};
};

TEST_F(BitModel, GetPutAgreeWithTheModel) {
  for (int round = 0; round < 5000; ++round) {
    auto bytes = randomBytes(rng_, kBytes);
    Model model = modelOf(bytes);
    u32 first, count;
    pickRun(32, &first, &count);
    u32 expected = 0;
    for (u32 i = 0; i < count; ++i) expected = (expected << 1) | model[first + i];
    ASSERT_EQ(expected, ummGetBits(bytes.data(), first, count)) << first << "+" << count;

    const u32 value = rng_();
    ummPutBits(value, bytes.data(), first, count);
    for (u32 i = 0; i < count; ++i) model[first + i] = (value >> (count - 1 - i)) & 1;
    ASSERT_EQ(model, modelOf(bytes)) << first << "+" << count;
  }
}

TEST_F(BitModel, SetClearCountFindAgreeWithTheModel) {
  for (int round = 0; round < 3000; ++round) {
    // Sparse and dense buffers make long runs of equal bits.
    auto bytes = randomBytes(rng_, kBytes);
    if (round % 3 == 1) std::fill(bytes.begin(), bytes.end(), 0xFF);
    if (round % 3 == 2) std::fill(bytes.begin(), bytes.end(), 0x00);
    u32 first, count;
    pickRun(kBits / 2, &first, &count);
    const u32 flip = std::uniform_int_distribution<u32>(0, kBits - 1)(rng_);
    bytes[flip / 8] ^= static_cast<unsigned char>(0x80 >> (flip % 8));
    Model model = modelOf(bytes);

    u32 ones = 0, first0 = first + count, first1 = first + count;
    for (u32 i = first + count; i-- > first;) {
      ones += model[i];
      if (model[i])
        first1 = i;
      else
        first0 = i;
    }
    ASSERT_EQ(ones, ummCountBits(bytes.data(), first, count));
    ASSERT_EQ(first0, ummFind0inBits(bytes.data(), first, count));
    ASSERT_EQ(first1, ummFind1inBits(bytes.data(), first, count));

    auto set = bytes;
    ummSetBits(set.data(), first, count);
    auto clear = bytes;
    ummClearBits(clear.data(), first, count);
    Model setModel = model, clearModel = model;
    for (u32 i = first; i < first + count; ++i) setModel[i] = true, clearModel[i] = false;
    ASSERT_EQ(setModel, modelOf(set));
    ASSERT_EQ(clearModel, modelOf(clear));
  }
}

TEST_F(BitModel, CopyAgreesWithTheModelAlsoWhenOverlapping) {
  for (int round = 0; round < 5000; ++round) {
    auto bytes = randomBytes(rng_, kBytes);
    Model model = modelOf(bytes);
    u32 count = std::uniform_int_distribution<u32>(0, kBits / 2)(rng_);
    u32 from = std::uniform_int_distribution<u32>(0, kBits - count)(rng_);
    // Half of the rounds shift a run by a few bits inside one buffer.
    u32 to = round % 2 ? std::uniform_int_distribution<u32>(0, kBits - count)(rng_)
                       : std::clamp<int>(int(from) + std::uniform_int_distribution<int>(-40, 40)(rng_), 0,
                                         int(kBits - count));
    Model expected = model;
    for (u32 i = 0; i < count; ++i) expected[to + i] = model[from + i];
    ummCopyBits(bytes.data(), from, bytes.data(), to, count);
    ASSERT_EQ(expected, modelOf(bytes)) << from << "->" << to << " " << count;
  }
}

TEST(Bits, SingleBitsUseTheHighBitFirst) {
  unsigned char b[2] = {0, 0};
  ummSetBit(b, 0);
  ummSetBit(b, 9);
  EXPECT_EQ(0x80, b[0]);
  EXPECT_EQ(0x40, b[1]);
  EXPECT_EQ(1, ummTestBit(b, 9));
  ummClearBit(b, 0);
  EXPECT_EQ(0, ummTestBit(b, 0));
}

TEST(Bits, EdgeRuns) {
  const unsigned char ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(3u + 20u, ummFind0inBits(ones, 3, 20));
  EXPECT_EQ(7u, ummFind1inBits(ones, 7, 0));
  EXPECT_EQ(0u, ummGetBits(ones, 5, 0));
  const unsigned char five[5] = {0x0A, 0xBC, 0xDE, 0xF1, 0x2F};
  EXPECT_EQ(0xABCDEF12u, ummGetBits(five, 4, 32));
}

TEST(Bits, FindReadsNoBytePastTheRun) {
  // The run ends inside the last byte of an exactly sized allocation.
  auto bytes = std::make_unique<unsigned char[]>(3);
  bytes[0] = bytes[1] = 0xFF;
  bytes[2] = 0xF0;
  EXPECT_EQ(20u, ummFind0inBits(bytes.get(), 0, 20));
  EXPECT_EQ(24u, ummFind1inBits(bytes.get(), 20, 4));
}

}  // namespace
