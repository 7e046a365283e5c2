// Fixtures of the tests that put drawables on stage: a player record with
// the memory list and the rasteriser's work rows that drawables take from
// it, checked for leaks at the end; and a display list with the update and
// draw passes over it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "MovieTestSupport.h"
#include "PlayerMemory.h"
#include "ShapeDrawing.h"
#include "display/DisplayList.h"
#include "movie/Character.h"
#include "player/Player.h"
#include "render/EdgeList.h"

class StageTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A shape filled with colour over [x0, x1) x [y0, y1) in 1/1024 pixel.
  _ddShape* square(uint32_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  uint8_t maskBuffer_[ddMaxColumns] = {};
  uint32_t scanlineBuffer_[ddMaxColumns] = {};
  _MemoryIO* io_ = nullptr;
  _ddPlayer player_{};
};

class DisplayStageTest : public StageTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Destroyed at the end, after the display list.
  _ddCharacter* keep(_ddCharacter* character);
  _ddDrawable* place(_ddCharacter* character, int depth, int clipDepth = -1);
  // Clears the update list and runs the update pass under the identity.
  void updatePass();
  // An update pass, then the whole image drawn.
  PlayerImage draw(int width, int height);

  _ddDisplayList* list_ = nullptr;
  _ddUpdateList* updates_ = nullptr;
  std::vector<_ddCharacter*> characters_;
};
