// What the tests of the item natives share: a real local catalog of the
// case's folder, opened after the bridge started, with its record
// collection; items handed to Java through the bridge's createJava_Item;
// and the bridge's functions looked up by name, as other libraries do.

#ifndef VELMORAJC_TESTS_ITEM_TEST_SUPPORT_H
#define VELMORAJC_TESTS_ITEM_TEST_SUPPORT_H

#include <jni.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "CAsset.h"
#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CStdVector.h"
#include "CVelmoraSession.h"
#include "IPack.h"
#include "OrvanGUID.h"
#include "jniJavaHost.h"

// A started bridge's catalog of the case's folder with its record
// collection.
struct tRecords {
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CRecordItemCollection> records;

  // A new record saved under `name`, read again through the collection.
  CInterfacePtr<CRecordItem> saved(const char* name);
  // The item's record read anew through the collection.
  CInterfacePtr<CRecordItem> reread(CItem* item);
};

// Options in which the process's user has an entry and the one
// asset-handling set, the default, writes no metadata: what saving an
// item resolves. A case adds to the tree what it needs besides.
CInterfacePtr<IPack> defaultOptionsTree();

// Creates the catalog at `path` in a local session whose options give the
// process's user the default asset-handling set, which writes no metadata
// (defaultOptionsTree, installed as the session's temporary options).
tRecords openRecords(const std::string& path);
// The same for the existing catalog at `path`, opened without migration.
tRecords openExistingRecords(const std::string& path);

// Replaces the session's options with those openRecords gives, the user's
// application record (CApplicationPreferences) holding `display` as its
// display settings.
void giveApplicationDisplay(CVelmoraSession* session, IPack* display);

// The native asset of the file or folder at `path`.
CInterfacePtr<CAsset> fileAsset(CVelmoraSession* session, const std::string& path);
// Writes the file at `path` and gives the item it as its asset, saved.
int attachFile(CVelmoraSession* session, CItem* item, const std::string& path);

// The case's started bridge and catalog with one saved record, its item
// and the item's Java object.
struct tOneRecord {
  tRecords catalog;
  CInterfacePtr<CRecordItem> item;
  jobject java = nullptr;
};

tOneRecord oneRecord(JNIEnv* env, const std::string& folder);

// The bridge's function `name`, expected to be exported.
template <class Function>
Function bridgeFunction(const char* name) {
  const auto found = reinterpret_cast<Function>(jniFindVelmoraJCFunction(name));
  EXPECT_NE(nullptr, found) << name;
  return found;
}

// The item as a Java object of its kind, through createJava_Item.
jobject javaItem(JNIEnv* env, CItem* item);
// The asset as a Java Asset, through createJava_Asset.
jobject javaAsset(JNIEnv* env, CAsset* asset);
jobject javaGUID(JNIEnv* env, const _GUID& id);
// The elements of a Java int array (none for null), and a Java array of
// `values`.
std::vector<int> intArray(JNIEnv* env, jobject array);
jintArray javaInts(JNIEnv* env, const std::vector<int>& values);
// The list's IDs in its order.
std::vector<int> fromVector(const CStdVector<int>& ids);
// The dotted name of the object's class.
std::string className(JNIEnv* env, jobject object);

#endif  // VELMORAJC_TESTS_ITEM_TEST_SUPPORT_H
