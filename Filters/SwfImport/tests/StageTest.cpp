/*
 * Builds the player surroundings that drawables need and takes them down in an order that lets
 * leaks show. The base fixture connects the memory list and the work rows to the player and then
 * starts the action engine. The display fixture adds a display list and an update list on top, and
 * draws by running an update pass before the image pass. Teardown runs the other way, from the
 * display list and its characters down to the memory list.
 */
#include "StageTest.h"

#include "action/ActionEngine.h"
#include "action/ActionObject.h"
#include "render/UpdateList.h"

void StageTest::SetUp() {
  io_ = newPlayerMemory();
  player_.memoryIO = io_;
  player_.maskBuffer = maskBuffer_;
  player_.scanlineBuffer = scanlineBuffer_;
  // Every clip has a script object, whose class comes with the engine.
  ddEventHandlerSet_init(&player_.eventHandlers);
  ASSERT_EQ(dd_initActionEngine(&player_), 0);
}

void StageTest::TearDown() {
  // Clips put themselves on the player's lists; the entries of those that
  // went are left for the player to clean.
  for (_ddPlayerList* list : {&player_.activeClips, &player_.unloadClips, &player_.frameActions}) {
    for (_ddPlayerListEntry* e = list->head; e != nullptr; e = e->next) e->item = nullptr;
    ddPlayer_cleanList(&player_, list);
  }
  dd_destroyEventHandlerSet(&player_.eventHandlers, io_);
  dd_destroyActionEngine(&player_);
  ddActionClassesDestroy(player_.actionClasses, io_);
  // The count has to be read while io_ still exists and after all else is destroyed. It is an
  // EXPECT, so io_ is destroyed even when blocks are left over.
  EXPECT_EQ(liveBlocks(io_), 0u);
  ddDestroyMemoryIO(io_);
}

// The caller takes over the shape; the fixture keeps no record of it, and one left behind shows up
// in the leak count.
_ddShape* StageTest::square(uint32_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  _ddShape* shape = dd_newShape(io_);
  ddShape_addFill(shape, dd_newSolidFill(colour));
  addSquare(shape, x0, y0, x1, y1);
  return shape;
}

void DisplayStageTest::SetUp() {
  StageTest::SetUp();
  list_ = dd_newDisplayList(io_);
  updates_ = dd_newUpdateList(io_);
}

void DisplayStageTest::TearDown() {
  dd_destroyDisplayList(list_);
  for (_ddCharacter* character : characters_) dd_destroyCharacter(character, io_);
  dd_destroyUpdateList(updates_);
  // Comes last because it counts the live blocks, and the lists and characters freed above come
  // from the same memory.
  StageTest::TearDown();
}

_ddCharacter* DisplayStageTest::keep(_ddCharacter* character) {
  characters_.push_back(character);
  return character;
}

_ddDrawable* DisplayStageTest::place(_ddCharacter* character, int depth, int clipDepth) {
  _ddDrawable* d = ddDisplayList_addCharacter(&player_, list_, character, depth, clipDepth);
  EXPECT_NE(d, nullptr);
  return d;
}

void DisplayStageTest::updatePass() {
  ddUpdateList_clear(updates_);
  ddDisplayList_getUpdateList(list_, updates_, ddIdentityMatrix);
}

PlayerImage DisplayStageTest::draw(int width, int height) {
  updatePass();
  PlayerImage image = newClearedImage(width, height);
  const _ddRect all = dd_makeRect(0, width * kPx, 0, height * kPx);
  // Adds the whole image to the regions of the update pass, so drawables that did not change since
  // an earlier pass are drawn too.
  ddUpdateList_includeRect(updates_, all);
  ddDisplayList_drawInImage(list_, image.get(), updates_, ddIdentityMatrix, ddEmptyCXform, all);
  return image;
}
