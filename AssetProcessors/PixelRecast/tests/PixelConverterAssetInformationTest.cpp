// The converter's asset information: the two resolutions kept, everything
// else accepted and dropped, and the information source handed back.

#include <gtest/gtest.h>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "PixelConverterAssetInformation.h"
#include "TestUnknown.h"

namespace {

// The tests create the object through newObject and work on it through IAssetInformation, setting
// fields and asking what was kept. Only the two resolutions can be read back, and only as real
// numbers; other values are accepted with success and then read as not set. The width and height
// take a middle way: they stay unreadable as fields, but pixelSize, called on the object itself,
// combines them with the resolutions.
typedef CInterfacePtr<IAssetInformation> tInformationRef;

tInformationRef newInformation() {
  tInformationRef information;
  EXPECT_EQ(1, CPixelConverterAssetInformation::newObject(&information));
  return information;
}

bool isSet(IAssetInformation* information, const _GUID& field) {
  // The start value -1 would be returned as true, so a call that succeeds without filling in its
  // answer fails the checks for an unset field.
  int set = -1;
  EXPECT_EQ(kcomSuccess, information->isFieldValueSet(field, &set));
  return set != 0;
}

TEST(PixelConverterAssetInformation, KeepsTheTwoResolutions) {
  for (const _GUID& field : {g_fidHorizontalResolution, g_fidVerticalResolution}) {
    const tInformationRef information = newInformation();
    int canSet = 0;
    EXPECT_EQ(kcomSuccess, information->canSetFieldValue(field, &canSet));
    EXPECT_EQ(1, canSet);
    EXPECT_FALSE(isSet(information, field));
    ASSERT_EQ(kcomSuccess, information->setFieldRealValue(field, 300));
    EXPECT_TRUE(isSet(information, field));
    double value = 0;
    EXPECT_EQ(kcomSuccess, information->getFieldRealValue(field, &value));
    EXPECT_EQ(300, value);
    // Zero and negative resolutions mean not set. The 0 comes first, while 300 is still stored, so
    // it must remove a value and not merely be ignored.
    for (double unset : {0.0, -1.0}) {
      information->setFieldRealValue(field, unset);
      EXPECT_FALSE(isSet(information, field)) << unset;
    }
    // The loop above left the field unset; without a new value clearField would have nothing to
    // clear.
    information->setFieldRealValue(field, 72);
    EXPECT_EQ(kcomSuccess, information->clearField(field));
    EXPECT_FALSE(isSet(information, field));
  }
}

TEST(PixelConverterAssetInformation, AcceptsAndDropsEverythingElse) {
  const tInformationRef information = newInformation();
  // The resolution is in the list because even a field that is kept takes no text or integer: the
  // setters report success, but the getters fail.
  for (const _GUID& field : {g_fidWidth, g_fidHorizontalResolution}) {
    unsigned short text[] = {'a', 0};
    EXPECT_EQ(kcomSuccess, information->setFieldStringValue(field, text));
    unsigned short* got = nullptr;
    EXPECT_NE(kcomSuccess, information->getFieldStringValue(field, &got));
    EXPECT_EQ(kcomSuccess, information->setFieldIntegerValue(field, 5));
    int value = 0;
    EXPECT_NE(kcomSuccess, information->getFieldIntegerValue(field, &value));
    // Pixmaps are the exception, as here the setter itself fails.
    EXPECT_NE(kcomSuccess, information->setFieldPixmapValue(field, nullptr));
  }
  int canSet = 1;
  EXPECT_EQ(kcomSuccess, information->canSetFieldValue(g_fidWidth, &canSet));
  EXPECT_EQ(0, canSet);
  // Setting succeeds although canSetFieldValue has just answered 0, so a caller that skips the
  // question gets no error.
  EXPECT_EQ(kcomSuccess, information->setFieldRealValue(g_fidWidth, 10));
  EXPECT_FALSE(isSet(information, g_fidWidth));
  double real = 0;
  EXPECT_NE(kcomSuccess, information->getFieldRealValue(g_fidWidth, &real));
}

// The extent in inches that the filters set, at the resolutions they set,
// gives the picture's size in pixels; the extent stays out of the fields.
TEST(PixelConverterAssetInformation, NotesThePixelSizeFromTheExtentAndTheResolutions) {
  // Each side is inches times dots per inch: 20 x 300 = 6000, and 0.1 x 72 = 7.2 gives 7. An
  // extent of 0 or a resolution of 0 or less leaves the size unknown, and so does 1e9 x 72, which
  // does not fit into 32 bits.
  const struct {
    double width, height, horizontal, vertical;  // inches, dots per inch
    int known;
    u32 pixelWidth, pixelHeight;
  } cases[] = {
      {20, 40.0 / 3, 300, 300, 1, 6000, 4000},
      {1.6, 1.0 / 15, 300, 150, 1, 480, 10},
      {0.1, 0.1, 72, 72, 1, 7, 7},
      {0, 2, 72, 72, 0, 0, 0},
      {2, 2, 0, 72, 0, 0, 0},
      {2, 2, 72, -1, 0, 0, 0},
      {1e9, 1, 72, 72, 0, 0, 0},
  };
  for (const auto& c : cases) {
    tInformationRef information;
    // A second view of the same object, needed because pixelSize is called on the class. The test
    // never releases it; information holds the reference.
    CPixelConverterAssetInformation* object = nullptr;
    ASSERT_EQ(1, CPixelConverterAssetInformation::newObject(&information, &object));
    ASSERT_TRUE(object);
    EXPECT_EQ(kcomSuccess, information->setFieldRealValue(g_fidWidth, c.width));
    EXPECT_EQ(kcomSuccess, information->setFieldRealValue(g_fidHeight, c.height));
    EXPECT_EQ(kcomSuccess, information->setFieldRealValue(g_fidHorizontalResolution, c.horizontal));
    EXPECT_EQ(kcomSuccess, information->setFieldRealValue(g_fidVerticalResolution, c.vertical));
    // In the rows without a known size the outputs must still be 0 after the call.
    u32 width = 0, height = 0;
    EXPECT_EQ(c.known, object->pixelSize(&width, &height)) << c.width << " x " << c.height;
    EXPECT_EQ(c.pixelWidth, width);
    EXPECT_EQ(c.pixelHeight, height);
    EXPECT_FALSE(isSet(information, g_fidWidth));
  }
  // Nothing set: no size.
  tInformationRef information;
  CPixelConverterAssetInformation* object = nullptr;
  ASSERT_EQ(1, CPixelConverterAssetInformation::newObject(&information, &object));
  u32 width = 0, height = 0;
  EXPECT_EQ(0, object->pixelSize(&width, &height));
}

TEST(PixelConverterAssetInformation, HandsTheInformationSourceBack) {
  const tInformationRef information = newInformation();
  CInterfacePtr<IAssetInformationSrc2> source;
  ASSERT_EQ(kcomSuccess, information->QueryInterface(IID_IAssetInformationSrc2, reinterpret_cast<void**>(&source)));
  // Both outputs start with values that differ from the expected ones, so the checks prove that
  // the call overwrites them. The made-up pointer is only compared, never followed.
  _GUID got = g_fidWidth;
  IFieldSupport* support = reinterpret_cast<IFieldSupport*>(1);
  EXPECT_EQ(kcomSuccess, source->getInformationSource(&got, &support));
  EXPECT_TRUE(got == NULL_GUID);
  EXPECT_EQ(nullptr, support);
}

}  // namespace
