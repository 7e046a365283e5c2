#include "CBitMatrix.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "TestErrors.h"

namespace {

// What the matrix should hold: model[y][x].
typedef std::vector<std::vector<bool>> Model;

void expectMatches(const CBitMatrix& m, const Model& model) {
  ASSERT_EQ(model.size(), m.getHeight());
  for (unsigned y = 0; y < model.size(); ++y) {
    ASSERT_EQ(model[y].size(), m.getWidth());
    for (unsigned x = 0; x < model[y].size(); ++x) ASSERT_EQ(model[y][x] ? 1 : 0, m.getBit(x, y)) << x << "," << y;
  }
}

unsigned byteCount(CBitMatrix& m) {
  void* bits = nullptr;
  unsigned bytes = 0;
  m.getBitMatrixPtr(&bits, &bytes);
  m.releaseBitMatrixPtr();
  return bytes;
}

TEST(BitMatrix, KeepsEveryCellThroughRandomResizes) {
  std::mt19937 random(5);
  CBitMatrix m;
  Model model;
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    // 0 keeps a dimension; an empty matrix needs both.
    const unsigned w = random() % 4 == 0 && !model.empty() ? 0 : 1 + random() % 40;
    const unsigned h = random() % 4 == 0 && !model.empty() ? 0 : 1 + random() % 40;
    ASSERT_EQ(0, m.setSize(w, h));
    const unsigned newWidth = w ? w : unsigned(model[0].size());
    model.resize(h ? h : model.size());
    for (auto& row : model) row.resize(newWidth, false);
    expectMatches(m, model);
    ASSERT_EQ((newWidth * model.size() + 7) / 8, byteCount(m));

    for (int i = 0; i < 30; ++i) {
      const unsigned x = random() % newWidth;
      const unsigned y = random() % unsigned(model.size());
      const bool set = random() % 2 == 0;
      set ? m.setBit(x, y) : m.clearBit(x, y);
      model[y][x] = set;
    }
  }
}

TEST(BitMatrix, WideningKeepsBitsAndClearsTheNewColumns) {
  CBitMatrix m(3, 2);
  m.setBit(2, 0);
  m.setBit(0, 1);
  ASSERT_EQ(0, m.setSize(5, 0));
  expectMatches(m, {{0, 0, 1, 0, 0}, {1, 0, 0, 0, 0}});
}

TEST(BitMatrix, OneRowShrinksAndGrowsClear) {
  CBitMatrix m(10, 1);
  for (unsigned x = 0; x < 10; ++x) m.setBit(x, 0);
  ASSERT_EQ(0, m.setSize(4, 1));
  expectMatches(m, {{1, 1, 1, 1}});
  ASSERT_EQ(0, m.setSize(10, 1));
  expectMatches(m, {{1, 1, 1, 1, 0, 0, 0, 0, 0, 0}});
}

TEST(BitMatrix, CellsOutsideAreIgnored) {
  CBitMatrix m(4, 3);
  m.setBit(4, 0);
  m.setBit(0, 3);
  EXPECT_EQ(0, m.getBit(0, 3));
  EXPECT_EQ(0, m.getBit(4, 0));
  expectMatches(m, Model(3, std::vector<bool>(4)));
}

TEST(BitMatrix, AZeroDimensionOnAnEmptyMatrixFails) {
  CBitMatrix m;
  EXPECT_EQ(CBitMatrix::kFailed, m.setSize(0, 0));
  EXPECT_EQ(505u, takeError());
  EXPECT_EQ(CBitMatrix::kFailed, m.setSize(7, 0));
  EXPECT_EQ(505u, takeError());

  CBitMatrix silent(0, 5);
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(0u, silent.getWidth());
  void* bits = &m;
  silent.getBitMatrixPtr(&bits, nullptr);
  EXPECT_EQ(nullptr, bits);
}

TEST(BitMatrix, MoreCellsThanBitNumbersFail) {
  CBitMatrix m(1, 1);
  EXPECT_EQ(CBitMatrix::kFailed, m.setSize(0x10000, 0x10000));
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ(0x10000u, m.getWidth());  // the width step had succeeded
  EXPECT_EQ(1u, m.getHeight());
}

TEST(BitMatrix, HeldBitsStayLockedAndInPlace) {
  CBitMatrix m(8, 8);
  void* bits = nullptr;
  unsigned bytes = 0;
  m.getBitMatrixPtr(&bits, &bytes);
  EXPECT_EQ(8u, bytes);
  m.setBit(1, 0);  // keeps the caller's lock
  EXPECT_EQ(0x40, static_cast<unsigned char*>(bits)[0]);
  // 100 x 8 bits still fit the block; 100 x 100 would have to move it.
  EXPECT_EQ(CBitMatrix::kFailed, m.setSize(100, 100));
  EXPECT_EQ(1004u, takeError());
  EXPECT_EQ(100u, m.getWidth());
  EXPECT_EQ(8u, m.getHeight());
  m.releaseBitMatrixPtr();
  ASSERT_EQ(0, m.setSize(100, 100));
  EXPECT_EQ(1, m.getBit(1, 0));
  EXPECT_EQ(0, m.getBit(2, 0));
}

}  // namespace
