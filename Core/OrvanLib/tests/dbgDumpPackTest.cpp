/*
 * Builds packs by hand and dumps them through dbgDumpPackLines, whose callback gathers the text
 * into a vector for comparison. One test covers nesting, key forms and the lock state around
 * dbgDumpPack. The other covers a line that is too long and an item size that does not fit the
 * pack.
 */
#include "dbgDebug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CXString.h"
#include "ommMemory.h"
#include "runtime/dbgDumpPackLines.h"
#include "upkPack.h"

namespace {

void collect(const char* line, void* refCon) { static_cast<std::vector<std::string>*>(refCon)->push_back(line); }

TEST(PackDump, OneLinePerItemNestedPacksIndented) {
  unsigned char** record = nullptr;
  unsigned char** list = nullptr;
  upkNewRec(&record);
  upkNewList(&list);
  upkListAppendString(list, CXString("abc"));
  const int32 numbers[] = {1, -2};
  upkListAppendPtr(list, "Long"_4cc, numbers, sizeof numbers);
  upkRecPutPack(record, "Nest"_4cc, list);
  // The first byte of this key is not printable, so the dump shows the key as hex, 016B6579, where
  // 'Nest' appears in quotes.
  upkRecPutPtr(record, "\x01key"_4cc, "text"_4cc, "hi", 2);
  upkRecPutDouble(record, "Dble"_4cc, 2.5);
  upkDispose(list);

  std::vector<std::string> lines;
  dbgDumpPackLines(record, collect, &lines);
  EXPECT_EQ((std::vector<std::string>{
                "'Nest': List     2 items",
                "  000: IsoChar  abc",
                "  001: Long     1 -2",
                "016B6579: Char     hi",
                "'Dble': Float    2.5",
            }),
            lines);

  ommSetHdlLock(record, 0);
  dbgDumpPack(record);
  EXPECT_EQ(0, ommGetHdlLock(record));  // the lock state is restored
  upkDispose(record);
}

TEST(PackDump, LinesAreCutAndDamagedItemsEndTheWalk) {
  unsigned char** list = nullptr;
  upkNewList(&list);
  const std::string longText(400, 'x');
  upkListAppendPtr(list, "text"_4cc, longText.data(), u32(longText.size()));
  std::vector<std::string> lines;
  dbgDumpPackLines(list, collect, &lines);
  ASSERT_EQ(1u, lines.size());
  // The limit holds for the whole line, item number and type included, so fewer than 255 of the
  // 400 x's are left.
  EXPECT_EQ(255u, lines[0].size());

  // An item whose size runs past the pack.
  (*reinterpret_cast<u32**>(list))[2] = 0x7FFFFFFF;
  lines.clear();
  dbgDumpPackLines(list, collect, &lines);
  EXPECT_TRUE(lines.empty());
  upkDispose(list);
}

}  // namespace
