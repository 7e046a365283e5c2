// The raster filters' shared options (RasterFilterOptions.h).

#include "RasterFilterOptions.h"

#include <gtest/gtest.h>

#include "OptionsDouble.h"

namespace {

TEST(RasterFilterOptions, MissingOptionsTakeTheirDefaults) {
  COptionsDouble options;
  // An empty options object and a null pointer must both give the same values. The casts give the
  // two list elements one type, without which the loop could not deduce its range.
  for (IOptions* read : {static_cast<IOptions*>(&options), static_cast<IOptions*>(nullptr)}) {
    const tRasterFilterOptions values = readRasterFilterOptions(read, 0);
    EXPECT_EQ(256, values.thumbnailSize);
    EXPECT_EQ(0, values.thumbnailSource);
    EXPECT_FALSE(values.updateDate.has_value());
    EXPECT_FALSE(values.keepsModificationDate());
  }
  // The second argument is the default for the thumbnail source: 0 came back as 0 above, and 2
  // comes back as 2 here.
  EXPECT_EQ(2, readRasterFilterOptions(&options, 2).thumbnailSource);
}

TEST(RasterFilterOptions, StoredValuesAreRead) {
  // Of these values just 0 keeps the date; -1 counts as an update like 1.
  const struct {
    int updateDate;
    bool keepsDate;
  } cases[] = {{0, true}, {1, false}, {-1, false}};
  for (const auto& c : cases) {
    COptionsDouble options;
    options.setInteger(thSizeOptionID, 128);
    options.setInteger(thSrcOptionID, 1);
    options.setInteger(oidUpdateDate, c.updateDate);
    // The default of 2 differs from the stored 1, so a read that ignored the stored source would
    // show.
    const tRasterFilterOptions values = readRasterFilterOptions(&options, 2);
    EXPECT_EQ(128, values.thumbnailSize);
    EXPECT_EQ(1, values.thumbnailSource);
    EXPECT_EQ(c.updateDate, values.updateDate);
    EXPECT_EQ(c.keepsDate, values.keepsModificationDate()) << c.updateDate;
  }
}

}  // namespace
