// The InDesign filter's settings (CINDDSetupValues.h), compiled in, over
// the configurable filter tests' option set in memory.

#include <gtest/gtest.h>

#include "CINDDSetupValues.h"
#include "MemoryOptions.h"

namespace {

TEST(CINDDSetupValues, ReadsWhatTheOptionsHoldAndDefaultsTheRest) {
  CMemoryOptions options;
  CINDDSetupValues values;
  EXPECT_EQ(1, values.loadSettings(&options));
  EXPECT_EQ(CINDDSetupValues(), values);
  EXPECT_EQ(16000, values.maxChars);
  EXPECT_FALSE(values.wantsText());

  options.integers[CMemoryOptions::key(OID_INDD_ADD_TEXT)] = 7;
  options.integers[CMemoryOptions::key(OID_INDD_MAX_CHARS)] = 0;
  options.integers[CMemoryOptions::key(OID_INDD_PREVIEW_SOURCE)] = 1;
  EXPECT_EQ(1, values.loadSettings(&options));
  EXPECT_EQ(1, values.addText) << "flags are read as 0 or 1";
  EXPECT_EQ(0, values.allText);
  EXPECT_EQ(0, values.maxChars);
  EXPECT_EQ(1, values.previewSource);
  EXPECT_FALSE(values.wantsText()) << "no limit left and not all text";
  EXPECT_NE(CINDDSetupValues(), values);
  EXPECT_EQ(1, values.loadSettings(nullptr));
  EXPECT_EQ(CINDDSetupValues(), values) << "no options: the defaults";
}

TEST(CINDDSetupValues, WhatIsSavedLoadsTheSame) {
  CINDDSetupValues values;
  values.addText = 1;
  values.allText = 1;
  values.maxChars = 250;
  values.previewSource = 1;
  CMemoryOptions options;
  ASSERT_EQ(1, values.saveSettings(&options));
  EXPECT_EQ(4u, options.integers.size());
  CINDDSetupValues loaded;
  loaded.loadSettings(&options);
  EXPECT_EQ(values, loaded);
  const CINDDSetupValues copy(values);
  EXPECT_TRUE(copy.equals(values));
  EXPECT_EQ(0, values.saveSettings(nullptr));
}

}  // namespace
