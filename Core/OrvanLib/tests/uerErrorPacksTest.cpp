#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "ComponentTestSupport.h"
#include "ErrorFields.h"
#include "FourCharCode.h"
#include "IOrvanErrorInfo.h"
#include "IPack.h"
#include "TestErrors.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "runtime/comsComponentsFactoryInternal.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "uisString.h"

namespace {

typedef CInterfacePtr<IOrvanErrorInfo> tErrorRef;
typedef CInterfacePtr<IOrvanErrorList> tListRef;
typedef CInterfacePtr<IPack> tPackRef;

const u32 kErrorKeys[] = {"erNu"_4cc, "erNa"_4cc, "erMs"_4cc, "erMP"_4cc,
                          "erMN"_4cc, "erMO"_4cc, "erFN"_4cc, "erL#"_4cc};

class ErrorPacks : public ::testing::Test {
 protected:
  void SetUp() override { registerFakeComponents(); }
  void TearDown() override {
    comsForgetComponentsFactory();
    comregUnregister(&CLSID_CComponentsFactory);
  }
};

TEST_F(ErrorPacks, AnErrorRoundTripsWithTheKeysOfItsFields) {
  tErrorRef error = newError();
  error->setNumber(2008);
  error->setNativeNumber(2);
  error->setMessageParam(CXString("the/file"));
  error->setModuleName(CXString("OrvanLib"));
  error->setFileName(CXString("Place.cpp"));
  error->setLineNumber(42);
  tPackRef pack;
  ASSERT_EQ(1, uerCreatePackFromError(error, &pack));

  // A key for each field the error has: no message, no native message.
  std::vector<u32> keys;
  for (u32 key : kErrorKeys) {
    int has = 0;
    pack->hasKey(key, &has);
    if (has) keys.push_back(key);
  }
  EXPECT_EQ((std::vector<u32>{"erNu"_4cc, "erNa"_4cc, "erMP"_4cc, "erMO"_4cc, "erFN"_4cc, "erL#"_4cc}), keys);
  unsigned count = 0;
  pack->countItems(&count);
  EXPECT_EQ(keys.size(), count);

  tErrorRef back;
  ASSERT_EQ(1, uerCreateErrorFromPack(pack, &back));
  EXPECT_EQ(fieldsOf(error), fieldsOf(back));
  EXPECT_EQ("2008 2 42 - the/file - OrvanLib Place.cpp ", fieldsOf(back));
}

TEST_F(ErrorPacks, MissingKeysAreSkippedAndUnreadableOnesFail) {
  tPackRef pack;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&pack));
  pack->putLong("erNu"_4cc, 1003);
  pack->putString("erMs"_4cc, CXString("broken"));
  tErrorRef error;
  ASSERT_EQ(1, uerCreateErrorFromPack(pack, &error));
  EXPECT_EQ("1003 - - broken - - - - ", fieldsOf(error));

  pack->putString("erNu"_4cc, CXString("1003"));
  tErrorRef none;
  EXPECT_EQ(0, uerCreateErrorFromPack(pack, &none));
  EXPECT_EQ(nullptr, static_cast<IOrvanErrorInfo*>(none));
}

TEST_F(ErrorPacks, CollectedErrorsRoundTripInOrderWithTheirLabels) {
  tListRef list;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_COrvanErrorList, IID_IOrvanErrorList,
                                                             reinterpret_cast<void**>(&list)));
  for (const char* label : {"a", "b"}) {
    tErrorRef error = newError();
    error->setNumber(label[0] == 'a' ? 1000 : 2016);
    list->add(const_cast<unsigned short*>(CXString(label).getUCharPtrReadOnlyTerminated()), error);
  }
  tPackRef pack;
  ASSERT_EQ(1, uerCreatePackFromCollectedErrors(list, &pack));
  unsigned type = 0;
  pack->getType(&type);
  EXPECT_EQ("list"_4cc, type);

  tListRef back;
  ASSERT_EQ(1, uerCreateCollectedErrorsFromPack(pack, &back));
  unsigned count = 0;
  back->countErrors(&count);
  ASSERT_EQ(2u, count);
  for (unsigned i = 0; i < count; ++i) {
    unsigned short* label = nullptr;
    tErrorRef error;
    ASSERT_EQ(kcomSuccess, back->getIndError(i, &label, &error));
    EXPECT_EQ(i == 0 ? "a" : "b", utf8Of(CXString(label)));
    EXPECT_EQ(i == 0 ? "1000 - - - - - - - " : "2016 - - - - - - - ", fieldsOf(error));
    uStringDispose(label);
  }
}

TEST_F(ErrorPacks, WithoutTheComponentsFactoryNoPackIsMade) {
  TearDown();
  tErrorRef error = newError();
  error->setNumber(1000);
  tPackRef pack;
  EXPECT_EQ(0, uerCreatePackFromError(error, &pack));
  EXPECT_EQ(nullptr, static_cast<IPack*>(pack));
  EXPECT_EQ(2009u, takeError());
}

}  // namespace
