#include "updProductInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "CXString.h"
#include "TestErrors.h"
#include "runtime/updProductInfoInternal.h"

namespace {

tProductInfo product(const char* name, u16 kind, u8 isServer, u8 isAnyClient, u8 hasUI) {
  tProductInfo info = {};
  std::strncpy(info.productName, name, sizeof info.productName - 1);
  info.productKind = kind;
  info.isServer = isServer;
  info.isAnyClient = isAnyClient;
  info.hasUI = hasUI;
  return info;
}

// Every test starts as a process that has recorded nothing.
class ProductInfo : public testing::Test {
 protected:
  void SetUp() override { forget(); }
  void TearDown() override { forget(); }
  static void forget() {
    updExit();
    updForgetInfo();
    const tProductInfo none = {};
    tProductInfo* record = nullptr;
    updGetInfo(&record, nullptr);
    *record = none;
  }
};

int onOtherThread(int (*question)()) {
  int answer = -1;
  std::thread([&] { answer = question(); }).join();
  return answer;
}

TEST_F(ProductInfo, QuestionsAnswerZeroUntilTheRecordIsSet) {
  tProductInfo* record = nullptr;
  int isSet = -1;
  ASSERT_EQ(1, updGetInfo(&record, &isSet));
  EXPECT_EQ(0, isSet);
  // Whatever the record holds, it does not count before it is set.
  *record = product("VelmoraTool", kupdKindDesktopClient, 1, 1, 0);
  for (int (*question)() : {updProductIsClient, updProductIsTarnis, updProductIsPellar, updProductIsServer,
                            updProductIsAnyClient, updProductIsVelmoraTool}) {
    EXPECT_EQ(0, question());
  }
}

TEST_F(ProductInfo, AnswersFromTheRecordedInformation) {
  struct Case {
    tProductInfo info;
    int client, tarnis, pellar, server, anyClient, tool;
  };
  const Case cases[] = {
      {product("VelmoraTool", kupdKindDesktopClient, 0, 1, 0), 1, 0, 0, 0, 1, 1},
      {product("VelmoraClient", kupdKindDesktopClient, 0, 1, 1), 1, 0, 0, 0, 1, 0},
      {product("Tarnis", kupdKindTarnisServer, 1, 0, 0), 0, 1, 0, 1, 0, 0},
      {product("Pellar", kupdKindPellarClient, 0, 1, 1), 0, 0, 1, 0, 1, 0},
      {product("VelmoraTool2", 0, 0, 0, 0), 0, 0, 0, 0, 0, 0},
      {product("VelmoraToo", 0, 0, 0, 0), 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(1, updSetInfo(&c.info));
    EXPECT_EQ(c.client, updProductIsClient()) << c.info.productName;
    EXPECT_EQ(c.tarnis, updProductIsTarnis()) << c.info.productName;
    EXPECT_EQ(c.pellar, updProductIsPellar()) << c.info.productName;
    EXPECT_EQ(c.server, updProductIsServer()) << c.info.productName;
    EXPECT_EQ(c.anyClient, updProductIsAnyClient()) << c.info.productName;
    EXPECT_EQ(c.tool, updProductIsVelmoraTool()) << c.info.productName;
  }
  tProductInfo* record = nullptr;
  int isSet = 0;
  updGetInfo(&record, &isSet);
  EXPECT_EQ(1, isSet);
  EXPECT_STREQ("VelmoraToo", record->productName);  // a copy of the last record
}

TEST_F(ProductInfo, ANameFillingTheWholeFieldIsReadWithinIt) {
  tProductInfo info = product("", 0, 0, 0, 0);
  std::memset(info.productName, 'V', sizeof info.productName);  // no terminating zero
  ASSERT_EQ(1, updSetInfo(&info));
  EXPECT_EQ(0, updProductIsVelmoraTool());
}

TEST_F(ProductInfo, AThreadChoosesItsOwnUserInterfaceFlag) {
  const tProductInfo noUI = product("VelmoraTool", kupdKindDesktopClient, 0, 1, 0);
  ASSERT_EQ(1, updSetInfo(&noUI));
  EXPECT_EQ(0, updGetProductHasUI());

  EXPECT_EQ(0, updSetThreadHasUI(1));  // the previous answer
  EXPECT_EQ(1, updGetProductHasUI());
  EXPECT_EQ(0, onOtherThread(updGetProductHasUI));
  EXPECT_EQ(1, updSetThreadHasUI(1));

  ASSERT_EQ(1, updResetThreadHasUI());
  EXPECT_EQ(0, updGetProductHasUI());
}

TEST_F(ProductInfo, ThreadsWithoutAChoiceKeepTheAnswerOfTheFirstChoice) {
  tProductInfo info = product("VelmoraClient", kupdKindDesktopClient, 0, 1, 1);
  ASSERT_EQ(1, updSetInfo(&info));
  EXPECT_EQ(1, updSetThreadHasUI(0));
  EXPECT_EQ(0, updGetProductHasUI());

  info.hasUI = 0;  // the program switches its user interface off
  ASSERT_EQ(1, updSetInfo(&info));
  EXPECT_EQ(1, onOtherThread(updGetProductHasUI));  // fixed when the first thread chose
  ASSERT_EQ(1, updResetThreadHasUI());              // the product's current answer
  EXPECT_EQ(0, updGetProductHasUI());

  updExit();  // answers come from the record again
  info.hasUI = 1;
  ASSERT_EQ(1, updSetInfo(&info));
  EXPECT_EQ(1, updGetProductHasUI());
  EXPECT_EQ(1, onOtherThread(updGetProductHasUI));
}

TEST_F(ProductInfo, ResettingBeforeAnyChoiceChangesNothing) {
  const tProductInfo withUI = product("VelmoraClient", kupdKindDesktopClient, 0, 1, 1);
  ASSERT_EQ(1, updSetInfo(&withUI));
  EXPECT_EQ(1, updResetThreadHasUI());
  EXPECT_EQ(1, updGetProductHasUI());
}

TEST_F(ProductInfo, VersionText) {
  CXString text;
  EXPECT_EQ(1, updGetProductVersionString(1, &text));
  EXPECT_STREQ("8.5.2", text.getCharBuf());
  EXPECT_EQ(1, updGetProductVersionString(0, &text));
  EXPECT_STREQ("852", text.getCharBuf());
}

TEST_F(ProductInfo, NoRegistryPathIsAvailable) {
  EXPECT_EQ(0, updGetRegistryPath());
  EXPECT_EQ(2u, takeError());
}

}  // namespace
