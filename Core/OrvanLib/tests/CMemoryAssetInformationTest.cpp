#include "CMemoryAssetInformation.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "CFieldSupport.h"
#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "uStringUtils.h"

namespace {

// An object that accepts the width, the height, the file name, the
// creation date and the copyright flag.
class MemoryAssetInformation : public ::testing::Test {
 protected:
  MemoryAssetInformation() {
    CStdSet<_GUID> fields;
    for (const _GUID& field : {g_fidWidth, g_fidHeight, g_fidFileName, g_fidAssetCreationDate, g_fidCopyright}) {
      fields.add(field);
    }
    EXPECT_EQ(1, CMemoryAssetInformation::newObject(fields, &m_info));
  }

  int isSet(const _GUID& field) {
    int set = -1;
    EXPECT_EQ(kcomSuccess, m_info->isFieldValueSet(field, &set));
    return set;
  }
  int canSet(const _GUID& field) {
    int can = -1;
    EXPECT_EQ(kcomSuccess, m_info->canSetFieldValue(field, &can));
    return can;
  }

  CInterfacePtr<IAssetInformation> m_info;
};

TEST_F(MemoryAssetInformation, TheFirstValueWinsUntilTheFieldIsCleared) {
  EXPECT_EQ(1, canSet(g_fidWidth));
  EXPECT_EQ(kcomSuccess, m_info->setFieldIntegerValue(g_fidWidth, 640));
  EXPECT_EQ(1, isSet(g_fidWidth));
  EXPECT_EQ(0, canSet(g_fidWidth));
  EXPECT_EQ(kcomSuccess, m_info->setFieldIntegerValue(g_fidWidth, 800));
  int width = 0;
  EXPECT_EQ(kcomSuccess, m_info->getFieldIntegerValue(g_fidWidth, &width));
  EXPECT_EQ(640, width);

  EXPECT_EQ(kcomSuccess, m_info->clearField(g_fidWidth));
  EXPECT_EQ(0, isSet(g_fidWidth));
  EXPECT_EQ(kcomFailure, m_info->getFieldIntegerValue(g_fidWidth, &width));
  EXPECT_EQ(kcomSuccess, m_info->setFieldIntegerValue(g_fidWidth, 800));
  EXPECT_EQ(kcomSuccess, m_info->getFieldIntegerValue(g_fidWidth, &width));
  EXPECT_EQ(800, width);
}

TEST_F(MemoryAssetInformation, AFieldOutsideTheAllowedSetSucceedsAndStaysUnset) {
  unsigned short text[] = {'x', 0};
  EXPECT_EQ(0, canSet(g_fidTitle));
  EXPECT_EQ(kcomSuccess, m_info->setFieldBooleanValue(g_fidTitle, 1));
  EXPECT_EQ(kcomSuccess, m_info->setFieldIntegerValue(g_fidTitle, 1));
  EXPECT_EQ(kcomSuccess, m_info->setFieldEnumValue(g_fidTitle, 1));
  EXPECT_EQ(kcomSuccess, m_info->setFieldRealValue(g_fidTitle, 1.5));
  EXPECT_EQ(kcomSuccess, m_info->setFieldDateValue(g_fidTitle, 1));
  EXPECT_EQ(kcomSuccess, m_info->setFieldStringValue(g_fidTitle, text));
  EXPECT_EQ(0, isSet(g_fidTitle));
  int number = 0;
  double real = 0;
  unsigned short* copy = nullptr;
  EXPECT_EQ(kcomFailure, m_info->getFieldIntegerValue(g_fidTitle, &number));
  EXPECT_EQ(kcomFailure, m_info->getFieldRealValue(g_fidTitle, &real));
  EXPECT_EQ(kcomFailure, m_info->getFieldStringValue(g_fidTitle, &copy));
}

TEST_F(MemoryAssetInformation, BooleansAreStoredAsZeroOrOne) {
  EXPECT_EQ(kcomSuccess, m_info->setFieldBooleanValue(g_fidCopyright, 5));
  int value = 0;
  EXPECT_EQ(kcomSuccess, m_info->getFieldBooleanValue(g_fidCopyright, &value));
  EXPECT_EQ(1, value);
  EXPECT_EQ(kcomSuccess, m_info->getFieldIntegerValue(g_fidCopyright, &value));
  EXPECT_EQ(1, value);
}

TEST_F(MemoryAssetInformation, GettersReadTheMapOfTheirKind) {
  EXPECT_EQ(kcomSuccess, m_info->setFieldDateValue(g_fidAssetCreationDate, 0xF0000000u));
  EXPECT_EQ(kcomSuccess, m_info->setFieldRealValue(g_fidHeight, 2.5));
  unsigned short name[] = {'a', '.', 'j', 'p', 'g', 0};
  EXPECT_EQ(kcomSuccess, m_info->setFieldStringValue(g_fidFileName, name));

  // A date answers as a number through the map of 32-bit values.
  unsigned date = 0;
  int number = 0;
  EXPECT_EQ(kcomSuccess, m_info->getFieldDateValue(g_fidAssetCreationDate, &date));
  EXPECT_EQ(0xF0000000u, date);
  EXPECT_EQ(kcomSuccess, m_info->getFieldEnumValue(g_fidAssetCreationDate, &number));
  EXPECT_EQ(int32(0xF0000000u), number);

  double real = 0;
  EXPECT_EQ(kcomSuccess, m_info->getFieldRealValue(g_fidHeight, &real));
  EXPECT_EQ(2.5, real);
  EXPECT_EQ(kcomFailure, m_info->getFieldIntegerValue(g_fidHeight, &number));

  unsigned short* copy = nullptr;
  ASSERT_EQ(kcomSuccess, m_info->getFieldStringValue(g_fidFileName, &copy));
  EXPECT_EQ(1, uStringsAreEqual(name, copy));
  EXPECT_NE(name, copy);
  uStringDispose(copy);
  EXPECT_EQ(kcomFailure, m_info->getFieldStringValue(g_fidAssetCreationDate, &copy));
  EXPECT_EQ(kcomFailure, m_info->getFieldRealValue(g_fidFileName, &real));
}

TEST_F(MemoryAssetInformation, AnEmptyTextStoresNothing) {
  unsigned short empty[] = {0};
  EXPECT_EQ(kcomSuccess, m_info->setFieldStringValue(g_fidFileName, empty));
  EXPECT_EQ(kcomSuccess, m_info->setFieldStringValue(g_fidFileName, nullptr));
  EXPECT_EQ(0, isSet(g_fidFileName));
  EXPECT_EQ(1, canSet(g_fidFileName));
}

TEST_F(MemoryAssetInformation, BinaryAndPictureValuesAreNotKept) {
  unsigned char bytes[4] = {1, 2, 3, 4};
  int size = 0;
  int written = 0;
  IPixmap* pixmap = nullptr;
  EXPECT_EQ(kcomSuccess, m_info->setFieldBinaryValue(g_fidWidth, bytes, 4));
  EXPECT_EQ(kcomFailure, m_info->setFieldPixmapValue(g_fidWidth, nullptr));
  EXPECT_EQ(0, isSet(g_fidWidth));
  EXPECT_EQ(kcomFailure, m_info->getFieldBinaryValueSize(g_fidWidth, &size));
  EXPECT_EQ(kcomFailure, m_info->getFieldBinaryValue(g_fidWidth, bytes, 4, &written));
  EXPECT_EQ(kcomFailure, m_info->getFieldPixmapValue(g_fidWidth, &pixmap));
}

TEST_F(MemoryAssetInformation, TheInformationSourceIsRecordedWithItsFieldSupport) {
  CInterfacePtr<IAssetInformationSrc2> source;
  ASSERT_EQ(kcomSuccess, m_info->QueryInterface(IID_IAssetInformationSrc2, reinterpret_cast<void**>(&source)));
  _GUID id = g_fidWidth;
  IFieldSupport* support = reinterpret_cast<IFieldSupport*>(&id);
  EXPECT_EQ(kcomSuccess, source->getInformationSource(&id, &support));
  EXPECT_TRUE(id == NULL_GUID);
  EXPECT_EQ(nullptr, support);

  CFieldSupport* const fields = new CFieldSupport;
  IFieldSupport* const given = static_cast<IFieldSupport*>(fields->GetInterface(IID_IFieldSupport));
  EXPECT_EQ(kcomSuccess, source->setInformationSource(g_fidHeight, given));
  EXPECT_EQ(kcomSuccess, source->getInformationSource(&id, &support));
  EXPECT_TRUE(id == g_fidHeight);
  EXPECT_EQ(given, support);
  // Ours, the one the object holds and the one handed out.
  EXPECT_EQ(2u, support->Release());

  EXPECT_EQ(kcomSuccess, source->setInformationSource(g_fidWidth, nullptr));
  EXPECT_EQ(kcomSuccess, source->getInformationSource(&id, &support));
  EXPECT_EQ(nullptr, support);
  EXPECT_EQ(0u, given->Release());
}

TEST_F(MemoryAssetInformation, ValuesArriveFromSeveralThreadsAtOnce) {
  CStdSet<_GUID> fields;
  for (const tFieldIdentifierName& entry : g_fieldIdentifierNames) fields.add(*entry.field);
  CInterfacePtr<IAssetInformation> info;
  ASSERT_EQ(1, CMemoryAssetInformation::newObject(fields, &info));

  // Every thread sets every field, each its own value: one value per field.
  std::vector<std::thread> threads;
  for (int thread = 1; thread <= 4; ++thread) {
    threads.emplace_back([&info, thread] {
      for (const tFieldIdentifierName& entry : g_fieldIdentifierNames) info->setFieldIntegerValue(*entry.field, thread);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const tFieldIdentifierName& entry : g_fieldIdentifierNames) {
    int value = 0;
    EXPECT_EQ(kcomSuccess, info->getFieldIntegerValue(*entry.field, &value));
    EXPECT_TRUE(value >= 1 && value <= 4);
  }
}

}  // namespace
