#include "uerErrors.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FixtureInterfaces.h"
#include "IOrvanErrorInfo.h"
#include "ComponentTestSupport.h"
#include "TestErrors.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "uisString.h"
#include "updProductInfo.h"

namespace {

typedef CInterfacePtr<IOrvanErrorInfo> tErrorRef;
typedef CInterfacePtr<IOrvanErrorList> tListRef;

std::string utf8(const CXString& text) {
  return text.getUTF8String();
}

std::string textOf(IOrvanErrorInfo* error, tResultCode (IOrvanErrorInfo::*getter)(uisString255*, unsigned)) {
  uisString255 text;
  if ((error->*getter)(&text, sizeof text) != kcomSuccess) return "<unset>";
  return utf8(CXString(&text));
}

// Takes the pending error object.
tErrorRef takeErrorObject() {
  tErrorRef error;
  comGetFramework()->GetErrorInfo(&error);
  return error;
}

// What the test error classes have counted so far.
CInterfacePtr<ITestErrorProbe> probe() {
  tErrorRef error;
  comGetFramework()->CreateErrorInfo(&error);
  CInterfacePtr<ITestErrorProbe> probe;
  error->QueryInterface(IID_ITestErrorProbe, reinterpret_cast<void**>(&probe));
  return probe;
}

// The errors of a list as "label:number".
std::vector<std::string> contentsOf(IOrvanErrorList* list) {
  std::vector<std::string> contents;
  unsigned count = 0;
  list->countErrors(&count);
  for (unsigned i = 0; i < count; ++i) {
    unsigned short* label = nullptr;
    tErrorRef error;
    EXPECT_EQ(kcomSuccess, list->getIndError(i, &label, &error));
    unsigned number = 0;
    error->getNumber(&number);
    contents.push_back(utf8(CXString(label)) + ":" + std::to_string(number));
    uStringDispose(label);
  }
  return contents;
}

class uerErrorsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    while (uerIsCollectingErrors()) uerEndCollectingErrors();
    uerResetError();
    uerSetMode(kuerModeRecord);
    uerSetShow(kuerShowAtOnce);
  }
};

TEST_F(uerErrorsTest, NumberZeroRecordsNothing) {
  EXPECT_EQ(1, uerNoError(0));
  EXPECT_EQ(0u, takeError());
}

TEST_F(uerErrorsTest, TheFirstErrorOfAThreadWins) {
  EXPECT_EQ(0, uerNoError(1003));
  EXPECT_EQ(0, uerNoError(1000));
  {
    CuerSilentScope silent;
    EXPECT_EQ(0, uerNoError(1));  // not silenced, but dropped: an error is pending
  }
  unsigned number = 0;
  uerGetError(&number);
  EXPECT_EQ(1003u, number);
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(0u, takeError());
}

TEST_F(uerErrorsTest, ASilentThreadKeepsOnlyUserCancelled) {
  CuerSilentScope silent;
  EXPECT_EQ(0, uerNoError(1000));
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(0, uerNoError(1));
  // Reading leaves it in place, also in a silent thread.
  EXPECT_EQ(1, uerIsUserCanceledErrorSet());
  EXPECT_EQ(1, uerIsUserCanceledErrorSet());
  unsigned number = 0;
  uerGetError(&number);
  EXPECT_EQ(1u, number);
  EXPECT_EQ(1u, takeError());
  EXPECT_EQ(0, uerIsUserCanceledErrorSet());
}

TEST_F(uerErrorsTest, AnErrorCarriesWhereItWasRaised) {
  CXString param("the/file");
  const int line = __LINE__ + 1;
  EXPECT_EQ(0, uerNoError_func(2008, 2, 1, &param, "Place.cpp", line));

  uisString255 read;
  unsigned number = 0;
  uerGetError_func(&number, 20, &read, __FILE__, __LINE__);  // room for 8 units
  EXPECT_EQ(2008u, number);
  EXPECT_EQ("the/file", utf8(CXString(&read)));

  const tErrorRef error = takeErrorObject();
  ASSERT_NE(nullptr, static_cast<IOrvanErrorInfo*>(error));
  unsigned value = 0;
  EXPECT_EQ(kcomSuccess, error->getNativeNumber(&value));
  EXPECT_EQ(2u, value);
  EXPECT_EQ(kcomSuccess, error->getLineNumber(&value));
  EXPECT_EQ(unsigned(line), value);
  // The module that raised it: this test program, which has its own copy of
  // the raising function.
  EXPECT_EQ("OrvanLibTests", textOf(error, &IOrvanErrorInfo::getModuleName));
  EXPECT_EQ("Place.cpp", textOf(error, &IOrvanErrorInfo::getFileName));

  // Without the has-native flag no native number is kept. The macro names
  // this source by its place in the tree, not by the path the build gave.
  uerNoError(2008);
  const tErrorRef raised = takeErrorObject();
  EXPECT_EQ(kcomFailure, raised->getNativeNumber(&value));
  EXPECT_EQ("Core/OrvanLib/tests/uerErrorsTest.cpp", textOf(raised, &IOrvanErrorInfo::getFileName));
}

TEST_F(uerErrorsTest, AnErrorRaisedInTheBaseLibraryNamesIt) {
  unsigned char** block = nullptr;
  EXPECT_EQ(0, ommNewHdl(0xFFFFFFFFu, 0, &block));
  EXPECT_EQ("OrvanLib", textOf(takeErrorObject(), &IOrvanErrorInfo::getModuleName));
}

TEST_F(uerErrorsTest, AnErrorCarriesTheMessageOfItsNumber) {
  registerFakeDOM();
  xStringInit();
  unsigned char** block = nullptr;
  EXPECT_EQ(0, ommNewHdl(0xFFFFFFFFu, 0, &block));
  EXPECT_EQ("Not enough memory.", textOf(takeErrorObject(), &IOrvanErrorInfo::getMessage));
  xStringExit();
}

TEST_F(uerErrorsTest, IgnoringAndResettingDropThePendingError) {
  uerNoError(1000);
  EXPECT_EQ(1, uerIgnoreError());
  EXPECT_EQ(0u, takeError());
  uerNoError(1000);
  EXPECT_EQ(1, uerResetError());
  unsigned number = 9;
  uerGetError(&number);
  EXPECT_EQ(0u, number);
}

TEST_F(uerErrorsTest, AProductWithUserInterfaceShowsErrorsAtOnce) {
  tProductInfo* record = nullptr;
  updGetInfo(&record, nullptr);
  const tProductInfo saved = *record;
  record->hasUI = 1;
  const unsigned shown = probe()->errorsShown();
  uerNoError(1000);
  EXPECT_EQ(shown + 1, probe()->errorsShown());
  EXPECT_EQ(0u, takeError());

  // Not while errors are collected, nor with show 2.
  uerBeginCollectingErrors();
  uerNoError(1000);
  EXPECT_EQ(1000u, takeError());
  uerEndCollectingErrors();
  uerSetShow(kuerShowNever);
  uerNoError(1003);
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(shown + 1, probe()->errorsShown());
  *record = saved;
}

TEST_F(uerErrorsTest, NestedCollectionsShowTheListOnceAtTheOuterEnd) {
  const unsigned shown = probe()->listsShown();
  EXPECT_EQ(1, uerBeginCollectingErrors());
  EXPECT_EQ(1, uerBeginCollectingErrors());
  uerNoError(1000);
  CXString label("first");
  EXPECT_EQ(1, uerCollectLastError(&label));
  unsigned pending = 9;
  uerGetError(&pending);
  EXPECT_EQ(0u, pending);  // moved into the list
  uerNoError(2008);
  uerCollectLastError(nullptr);

  tListRef list;
  ASSERT_EQ(1, uerGetCollectedErrors(&list));
  EXPECT_EQ((std::vector<std::string>{"first:1000", ":2008"}), contentsOf(list));

  EXPECT_EQ(1, uerEndCollectingErrors());
  EXPECT_EQ(1, uerIsCollectingErrors());
  EXPECT_EQ(shown, probe()->listsShown());
  EXPECT_EQ(1, uerEndCollectingErrors());
  EXPECT_EQ(0, uerIsCollectingErrors());
  EXPECT_EQ(shown + 1, probe()->listsShown());
  // The thread let go of the list: ours is the last reference.
  EXPECT_EQ(2u, list->AddRef());
  EXPECT_EQ(1u, list->Release());
  tListRef none;
  EXPECT_EQ(0, uerGetCollectedErrors(&none));
}

TEST_F(uerErrorsTest, CollectingNeedsARecordingThreadAndAPendingError) {
  uerBeginCollectingErrors();
  tListRef list;
  uerGetCollectedErrors(&list);
  EXPECT_EQ(1, uerCollectLastError(nullptr));  // nothing pending
  uerNoError(1);
  {
    CuerSilentScope silent;
    EXPECT_EQ(1, uerCollectLastError(nullptr));
  }
  EXPECT_TRUE(contentsOf(list).empty());
  EXPECT_EQ(1u, takeError());

  // Resetting empties the list; collecting goes on.
  uerNoError(1000);
  uerCollectLastError(nullptr);
  uerResetError();
  EXPECT_TRUE(contentsOf(list).empty());
  EXPECT_EQ(1, uerIsCollectingErrors());
}

TEST_F(uerErrorsTest, AWorkerThreadCollectsIntoItsCallersList) {
  uerBeginCollectingErrors();
  tErrorLSData data;
  ASSERT_EQ(1, uerGetLSErrorData(&data));
  EXPECT_EQ(1u, data.listNesting);
  std::thread([&data] {
    uerSetLSErrorData(&data);
    uerNoError(2016);
    CXString label("worker");
    uerCollectLastError(&label);
  }).join();
  tListRef list;
  uerGetCollectedErrors(&list);
  EXPECT_EQ((std::vector<std::string>{"worker:2016"}), contentsOf(list));
}

TEST_F(uerErrorsTest, AReceivedErrorBecomesPendingByTheSameRules) {
  EXPECT_EQ(kcomSuccess, uerSetErrorInfoAsError(nullptr));
  tErrorRef received;
  comGetFramework()->CreateErrorInfo(&received);
  received->setNumber(3002);
  {
    CuerSilentScope silent;
    EXPECT_EQ(kcomFailure, uerSetErrorInfoAsError(received));
    EXPECT_EQ(0u, takeError());
  }
  uerNoError(1000);
  EXPECT_EQ(kcomFailure, uerSetErrorInfoAsError(received));
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ(kcomFailure, uerSetErrorInfoAsError(received));
  EXPECT_EQ(3002u, takeError());
}

TEST_F(uerErrorsTest, ModesAndShowAreRestoredByTheirCallers) {
  EXPECT_EQ(kuerModeRecord, uerSetMode(kuerModeSilent));
  EXPECT_EQ(kuerModeSilent, uerGetMode());
  int otherThreadMode = 0;
  std::thread([&] { otherThreadMode = uerGetMode(); }).join();
  EXPECT_EQ(kuerModeRecord, otherThreadMode);
  EXPECT_EQ(kuerModeSilent, uerSetMode(kuerModeRecord));
  EXPECT_EQ(kuerShowAtOnce, uerSetShow(kuerShowNever));
  EXPECT_EQ(kuerShowNever, uerGetShow());
  EXPECT_EQ(0, uerGetShowErrorsActive());
}

}  // namespace
