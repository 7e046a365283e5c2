// The cataloger progress of the bridge: a real cataloging run of JPEG
// files the case writes into a real local catalog, heard through
// CatalogerProgress by the cases' listener (fixtures/CatalogingProgress),
// whose answers veto items and cancel the run;
// and the exported functions called from a native thread of their own.

#include <jni.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BridgeTestSupport.h"
#include "CAsset.h"
#include "CAssetCollection.h"
#include "CCataloger.h"
#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CStdSet.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "IOrvanErrorInfo.h"
#include "ItemTestSupport.h"
#include "OrvanGUID.h"
#include "TestErrors.h"
#include "support/JPEGFiles.h"
#include "updProductInfo.h"

namespace cataloger_progress {
namespace {

// The listener that the cases give CatalogerProgress.
constexpr char kProgressClass[] = "com/orvan/velmora/fixtures/CatalogingProgress";
constexpr _GUID kRun = {0x5EED0313, 0x0101, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};
constexpr unsigned kJavaThrew = 51003;

void giveProductUI(bool hasUI) {
  tProductInfo info{};
  std::strncpy(info.productName, "CatalogerProgressTest", sizeof info.productName - 1);
  info.hasUI = hasUI ? 1 : 0;
  updSetInfo(&info);
}

void setAnswer(JNIEnv* env, const char* field, const char* signature, jvalue value) {
  const jclass type = env->FindClass(kProgressClass);
  ASSERT_NE(nullptr, type);
  const jfieldID id = env->GetStaticFieldID(type, field, signature);
  ASSERT_NE(nullptr, id) << field;
  if (signature[0] == 'I')
    env->SetStaticIntField(type, id, value.i);
  else
    env->SetStaticBooleanField(type, id, value.z);
  env->DeleteLocalRef(type);
}

void answerItems(JNIEnv* env, jint answer) { setAnswer(env, "itemAnswer", "I", jvalue{.i = answer}); }
void throwFrom(JNIEnv* env, const char* field) { setAnswer(env, field, "Z", jvalue{.z = JNI_TRUE}); }

std::vector<std::string> takeEvents(JNIEnv* env) {
  const std::string text = javaString(env, callStatic<jobject>(env, kProgressClass, "takeEvents", "()Ljava/lang/String;"));
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> withPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

// The case's catalog and three JPEG files in a folder of their own.
struct tRun {
  tRecords records;
  CInterfacePtr<CVelmoraSession> session;
  int result = -1;

  int count() {
    int items = -1;
    CInterfacePtr<CItemCollection> all;
    EXPECT_EQ(1, records.catalog->newItemCollection(CXString("AssetRecords"), 1, &all)) << takeError();
    if (all) {
      EXPECT_EQ(1, all->countItems(&items, nullptr));
    }
    return items;
  }
};

// Catalogs the three files into a new catalog of `folder`.
tRun catalogThree(const std::string& folder) {
  tRun run;
  run.records = openRecords(folder + "/catalog");
  if (!run.records.catalog || !run.records.catalog->getVelmoraSession(&run.session)) return run;
  CInterfacePtr<CCustomAssetCollection> assets;
  EXPECT_EQ(1, CCustomAssetCollection::newObject(run.session, &assets)) << takeError();
  for (int index = 0; index < 3; ++index) {
    const std::string path = folder + "/pictures/p" + std::to_string(index) + ".jpg";
    writeJPEG(path, 16, 12, unsigned(index + 1));
    CInterfacePtr<CAsset> asset;
    EXPECT_EQ(1, CAsset::newObject(nullptr, run.session, CXString(path.c_str()), CXString(), 1, &asset)) << takeError();
    if (asset) {
      EXPECT_EQ(1, assets->add(asset));
    }
  }
  CInterfacePtr<IOrvanErrorList> errors;
  run.result = run.records.records->catalogAssets(kRun, assets, CXString(), CXString(), 0, CStdSet<int>(), &errors);
  return run;
}

using CatalogerProgress = JavaBridgeTest;

TEST_F(CatalogerProgress, ARunReportsItsStartItsItemsItsCountsAndItsEndUnderOneIdentifier) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    giveProductUI(true);
    tRun run = catalogThree(root.path());
    EXPECT_EQ(1, run.result) << takeError();
    EXPECT_EQ(3, run.count());
    const std::vector<std::string> events = takeEvents(env);
    ASSERT_GE(events.size(), 2u);
    std::string id = events.front().substr(std::strlen("started "));
    id = id.substr(0, id.find(' '));
    EXPECT_EQ("started " + id + " VelmoraSession", events.front().substr(0, events.front().rfind(' ')));
    EXPECT_EQ("finished " + id, events.back());
    EXPECT_EQ(1, std::count(events.begin(), events.end(), "finished " + id));
    EXPECT_EQ(std::vector<std::string>(3, "item " + id + " RecordItem"), withPrefix(events, "item "));
    const std::vector<std::string> counting = withPrefix(events, "counting ");
    ASSERT_FALSE(counting.empty());
    // The run does not count ahead (the application's preference), so the
    // total stays 0 and each asset's report carries the four counts.
    EXPECT_EQ("counting " + id + " 0 3 0 0 0", counting.back()) << ::testing::PrintToString(events);
    for (const std::string& line : events) EXPECT_NE(std::string::npos, line.find(" " + id)) << line;

    // The listener keeps its items: they stay usable after the run.
    const jobject kept = callStatic<jobject>(env, kProgressClass, "keptItems", "()[Lcom/orvan/velmora/Item;");
    ASSERT_NE(nullptr, kept);
    ASSERT_EQ(3, env->GetArrayLength(static_cast<jobjectArray>(kept)));
    const jobject first = env->GetObjectArrayElement(static_cast<jobjectArray>(kept), 0);
    EXPECT_GT(callMethod<jint>(env, first, "getID1", "()I"), 0);
    EXPECT_EQ("", takeException(env).className);
  });
}

// One run with the listener's answers: the records it leaves and the last
// counts it reports (added updated ignored failed; the run does not count
// ahead, so the total is 0).
struct AnswerCase {
  const char* name;
  jint itemAnswer;
  const char* throwing;  // the listener's field that makes it throw, or null
  int records;
  const char* lastCounts;
};

const AnswerCase kAnswers[] = {
    {"an item answered 1 counts as ignored", 1, nullptr, 0, "0 0 3 0"},
    {"an item answered 2 is dropped without an event", 2, nullptr, 0, nullptr},
    {"a throwing item listener catalogs as usual", 0, "throwItems", 3, "3 0 0 0"},
    {"a throwing cancel question does not cancel", 0, "throwCancel", 3, "3 0 0 0"},
};

TEST_F(CatalogerProgress, TheListenersAnswersIgnoreOrDropItemsAndItsFailuresChangeNothing) {
  for (const AnswerCase& c : kAnswers) {
    SCOPED_TRACE(c.name);
    TestFolder folder;
    inJavaProcess([&](JNIEnv* env) {
      startBridge(env, root.path().c_str());
      giveProductUI(true);
      answerItems(env, c.itemAnswer);
      if (c.throwing) throwFrom(env, c.throwing);
      tRun run = catalogThree(folder.path());
      EXPECT_EQ(c.records, run.count());
      const std::vector<std::string> events = takeEvents(env);
      EXPECT_EQ(3u, withPrefix(events, "item ").size());
      const std::vector<std::string> counting = withPrefix(events, "counting ");
      if (c.lastCounts) {
        ASSERT_FALSE(counting.empty());
        const std::string& last = counting.back();
        EXPECT_EQ(std::string("0 ") + c.lastCounts, last.substr(last.find(' ', std::strlen("counting ")) + 1));
      } else {
        EXPECT_TRUE(counting.empty()) << ::testing::PrintToString(counting);
      }
      EXPECT_EQ(1u, withPrefix(events, "finished ").size());
    });
  }
}

TEST_F(CatalogerProgress, ACancelAnswerEndsTheRun) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    giveProductUI(true);
    setAnswer(env, "cancelAnswer", "Z", jvalue{.z = JNI_TRUE});
    tRun run = catalogThree(root.path());
    takeError();
    EXPECT_EQ(0, run.count());
    EXPECT_EQ(1u, withPrefix(takeEvents(env), "finished ").size());
  });
}

TEST_F(CatalogerProgress, AProcessWithoutAUserInterfaceTellsJavaNothing) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    giveProductUI(false);
    tRun run = catalogThree(root.path());
    EXPECT_EQ(1, run.result) << takeError();
    EXPECT_EQ(3, run.count());
    EXPECT_EQ(std::vector<std::string>{}, takeEvents(env));
  });
}

// ---- The exported functions from a thread of their own

using tStarted = int (*)(long long, CVelmoraSession*, const CXString&);
using tFinished = int (*)(long long);
using tCounting = int (*)(long long, u32, u32, u32, u32, u32);
using tIsCanceled = int (*)(long long, int*);
using tProcessItem = int (*)(long long, CItem*, int32*);

TEST_F(CatalogerProgress, TheExportedFunctionsCallJavaFromANativeThreadAndReportItsExceptions) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    tOneRecord record = oneRecord(env, root.path());
    ASSERT_TRUE(record.item);
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, record.item->getVelmoraSession(&session));
    const auto started = bridgeFunction<tStarted>("JCatalogerProgress_catalogingStarted");
    const auto finished = bridgeFunction<tFinished>("JCatalogerProgress_catalogingFinished");
    const auto counting = bridgeFunction<tCounting>("JCatalogerProgress_countingAssets");
    const auto isCanceled = bridgeFunction<tIsCanceled>("JCatalogerProgress_isCanceled");
    const auto processItem = bridgeFunction<tProcessItem>("JCatalogerProgress_processItem");
    ASSERT_TRUE(started && finished && counting && isCanceled && processItem);
    answerItems(env, 7);
    setAnswer(env, "cancelAnswer", "Z", jvalue{.z = JNI_TRUE});
    std::thread([&] {
      EXPECT_EQ(1, started(-5, session, CXString("Standard")));
      EXPECT_EQ(1, counting(-5, 9, 1, 2, 3, 4));
      int canceled = 0;
      EXPECT_EQ(1, isCanceled(-5, &canceled));
      EXPECT_EQ(1, canceled);
      int32 answer = 0;
      EXPECT_EQ(1, processItem(-5, record.item, &answer));
      EXPECT_EQ(7, answer);
      EXPECT_EQ(1, finished(-5));
      EXPECT_EQ(0u, takeError());
    }).join();
    EXPECT_EQ((std::vector<std::string>{"started -5 VelmoraSession Standard", "counting -5 9 1 2 3 4",
                                        "item -5 RecordItem", "finished -5"}),
              takeEvents(env));

    throwFrom(env, "throwItems");
    throwFrom(env, "throwCancel");
    std::thread([&] {
      int canceled = 5;
      EXPECT_EQ(0, isCanceled(-6, &canceled));
      EXPECT_EQ("no answer to cancel", pendingErrorParam());
      EXPECT_EQ(kJavaThrew, takeError());
      int32 answer = 0;
      EXPECT_EQ(0, processItem(-6, record.item, &answer));
      EXPECT_EQ("the listener choked on the item", pendingErrorParam());
      EXPECT_EQ(kJavaThrew, takeError());
    }).join();
  });
}

}  // namespace
}  // namespace cataloger_progress
