// The dialog's view settings in record packs of the built OrvanComponents
// and in a stored option of memory options.

#include <gtest/gtest.h>

#include <vector>

#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "MemoryOptions.h"
#include "TestErrors.h"
#include "ViewSettings.h"
#include "comsComponentsFactory.h"

namespace {

std::vector<u32> valuesOf(const CViewSettings& settings) {
  return {settings.m_widthUnit,      settings.m_heightUnit, settings.m_cropUnit, settings.m_resolution,
          settings.m_keepProportions, settings.m_switch};
}

CInterfacePtr<IPack> recordPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

// A stored option holding `pack`'s bytes.
void store(CMemoryOptions* options, IPack* pack) {
  unsigned size = 0;
  ASSERT_EQ(kcomSuccess, pack->getSize(&size));
  std::vector<unsigned char> bytes(size);
  ASSERT_EQ(kcomSuccess, pack->copyToBuffer(bytes.data(), &size));
  ASSERT_EQ(kcomSuccess, options->setOptionBinaryValue(oidPixelRecastViewSettings, bytes.data(), size));
}

}  // namespace

TEST(ViewSettings, APackGivesWhatItHoldsOverPercentUnits) {
  CViewSettings settings;
  EXPECT_EQ((std::vector<u32>{3, 3, 3, 1, 1, 0}), valuesOf(settings));
  ASSERT_EQ(1, settings.initFromIPack(recordPack()));
  EXPECT_EQ((std::vector<u32>{0, 0, 0, 1, 1, 0}), valuesOf(settings));
  EXPECT_EQ(0u, takeError()) << "missing keys are no error";
  ASSERT_EQ(1, settings.initFromIPack(nullptr));
  EXPECT_EQ((std::vector<u32>{0, 0, 0, 1, 1, 0}), valuesOf(settings));

  const CInterfacePtr<IPack> pack = recordPack();
  ASSERT_EQ(kcomSuccess, pack->putLong("PixH"_4cc, 2));
  ASSERT_EQ(kcomSuccess, pack->putBool("ConP"_4cc, 0));
  ASSERT_EQ(kcomSuccess, pack->putLong("SPix"_4cc, 1));
  ASSERT_EQ(kcomSuccess, pack->putString("DocR"_4cc, CXString("72")));  // neither a long nor a boolean
  ASSERT_EQ(1, settings.initFromIPack(pack));
  EXPECT_EQ((std::vector<u32>{0, 2, 0, 1, 0, 1}), valuesOf(settings));
}

TEST(ViewSettings, PacksMadeAreReadBack) {
  CViewSettings settings;
  settings.m_widthUnit = 1;
  settings.m_heightUnit = 2;
  settings.m_cropUnit = 4;
  settings.m_resolution = 0;
  settings.m_keepProportions = 0;
  settings.m_switch = 1;
  CInterfacePtr<IPack> pack;
  ASSERT_EQ(1, settings.getAsIPack(&pack));
  int flag = 0;
  EXPECT_EQ(kcomSuccess, pack->getBool("SPix"_4cc, &flag)) << "a boolean item";
  CViewSettings read;
  ASSERT_EQ(1, read.initFromIPack(pack));
  EXPECT_EQ(valuesOf(settings), valuesOf(read));

  CInterfacePtr<IPackSDK> sdk;
  ASSERT_EQ(1, settings.getAsIPackSDK(&sdk));
  CViewSettings readSDK;
  ASSERT_EQ(1, readSDK.initFromIPackSDK(sdk));
  EXPECT_EQ(valuesOf(settings), valuesOf(readSDK));
  ASSERT_EQ(1, readSDK.initFromIPackSDK(nullptr));
  EXPECT_EQ((std::vector<u32>{0, 0, 0, 1, 1, 0}), valuesOf(readSDK));
}

TEST(ViewSettings, TheStoredOptionKeepsAllSixValues) {
  CMemoryOptions options;
  CViewSettings settings;
  settings.m_widthUnit = 5;
  settings.m_heightUnit = 0;
  settings.m_cropUnit = 2;
  settings.m_resolution = 0;
  settings.m_keepProportions = 0;
  settings.m_switch = 1;
  ASSERT_EQ(1, saveViewSettings(&options, settings));
  CViewSettings loaded;
  ASSERT_EQ(1, loadViewSettings(&options, &loaded));
  EXPECT_EQ(valuesOf(settings), valuesOf(loaded));
}

TEST(ViewSettings, TheStoredOptionIsReadOverTheDefaults) {
  const struct {
    std::vector<std::pair<u32, int>> items;  // as longs
    std::vector<u32> expected;
  } cases[] = {
      {{}, {3, 3, 3, 1, 1, 0}},
      {{{"SPix"_4cc, 5}}, {3, 3, 3, 1, 1, 1}},
      {{{"UnCr"_4cc, 1}, {"ConP"_4cc, 0}}, {3, 3, 1, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    CMemoryOptions options;
    const CInterfacePtr<IPack> pack = recordPack();
    for (const auto& [key, value] : c.items) ASSERT_EQ(kcomSuccess, pack->putLong(key, value));
    if (!c.items.empty()) store(&options, pack);
    CViewSettings loaded;
    loaded.m_widthUnit = 0;
    ASSERT_EQ(1, loadViewSettings(&options, &loaded));
    EXPECT_EQ(c.expected, valuesOf(loaded));
  }
  // A pack stored in the other byte order is read as well.
  {
    CMemoryOptions options;
    const CInterfacePtr<IPack> pack = recordPack();
    ASSERT_EQ(kcomSuccess, pack->putLong("DocR"_4cc, 0));
    ASSERT_EQ(kcomSuccess, pack->putBool("SPix"_4cc, 1));
    ASSERT_EQ(kcomSuccess, pack->swap(1));
    store(&options, pack);
    CViewSettings loaded;
    ASSERT_EQ(1, loadViewSettings(&options, &loaded));
    EXPECT_EQ((std::vector<u32>{3, 3, 3, 0, 1, 1}), valuesOf(loaded));
  }
  // Bytes that are no pack give the defaults.
  CMemoryOptions broken;
  char bytes[] = "not a pack at all";
  ASSERT_EQ(kcomSuccess, broken.setOptionBinaryValue(oidPixelRecastViewSettings, bytes, sizeof bytes));
  CViewSettings loaded;
  loaded.m_cropUnit = 0;
  ASSERT_EQ(1, loadViewSettings(&broken, &loaded));
  EXPECT_EQ((std::vector<u32>{3, 3, 3, 1, 1, 0}), valuesOf(loaded));
  EXPECT_EQ(0, loadViewSettings(nullptr, &loaded));
  EXPECT_EQ(0, saveViewSettings(nullptr, loaded));
}
