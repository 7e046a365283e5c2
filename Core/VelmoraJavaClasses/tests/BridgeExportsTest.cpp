// What the built bridge exports: the start entry as its one JNI name, the
// module glue's entry points and the functions of the Java classes built so
// far that the class library and the natives of other units look up by name
// (each unit that builds one adds it here).

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "CommandOutput.h"
#include "TestPaths.h"

namespace {

std::set<std::string> definedDynamicSymbols(const std::string& library) {
  int status = -1;
  const std::string listing =
      commandOutput(std::string(VELMORAJC_NM) + " -D --defined-only --format=just-symbols '" + library + "'", &status);
  EXPECT_EQ(0, status);
  std::set<std::string> names;
  std::istringstream lines(listing);
  for (std::string name; std::getline(lines, name);)
    if (!name.empty()) names.insert(name);
  return names;
}

TEST(BridgeExports, AreTheStartEntryTheGlueAndTheNamedFunctions) {
  const std::set<std::string> expected = {
      "Java_com_orvan_velmora_Velmora_VelmoraStart1",
      "DllInitModule",
      "DllRegisterServer",
      "DllGetClassObject",
      "DllCanUnloadNow",
      "DllUnregisterServer",
      "JJavaLangClass_getName",
      "JJavaLangStackTraceElement_getClassName",
      "JJavaLangThread_getCurrentThread",
      "JJavaLangThread_getStackTrace_asGlobalRef",
      "JJavaLangThread_isCallingClass",
      "JJavaUtilMap_get",
      "JJavaIoInputStream_read",
      "JJavaIoOutputStream_write",
      "JJavaIoOutputStream_flush",
      "JCatalogerProgress_catalogingStarted",
      "JCatalogerProgress_catalogingFinished",
      "JCatalogerProgress_countingAssets",
      "JCatalogerProgress_isCanceled",
      "JCatalogerProgress_processItem",
      "JItem_validate",
      "createJava_MultiCategoryItemCollection",
      "createJava_MultiItemCollection",
      "createJava_MultiRecordItemCollection",
      "createJava_Pack",
      "createJava_Server",
      "getCOrvanPackageFromPack",
      "getCMultiItemCollectionFromMultiItemCollection",
      "createJava_ItemCollection",
      "getCItemCollectionFromItemCollection",
      "createJava_RecordItemCollection",
      "createJava_CategoryItemCollection",
      "createJava_AllCategoriesItemCollection",
      "createJava_Item",
      "createJava_RecordItem",
      "createJava_CategoryItem",
      "getCItemFromItem",
      "createJava_Asset",
      "getCAssetFromAsset",
      "createJava_AssetCollection",
      "getCAssetCollectionFromAssetCollection",
      "createJava_AssetReference",
      "getCAssetReferenceFromAssetReference",
      "createJava_AssetXRefFieldValue",
      "getCAssetXRefFieldValueFromAssetXRefFieldValue",
      "createJava_CategoriesFieldValue",
      "getCCategoriesFieldValueFromCategoriesFieldValue",
      "createJava_DataSizeFieldValue",
      "getCDataSizeFieldValueFromDataSizeFieldValue",
      // For the field lists of native modules.
      "createJava_FieldListEntry",
      "createJava_FieldListEntry_ArrayFromSet",
      "createJava_LabelFieldValue",
      "getCLabelFieldValueFromLabelFieldValue",
      "createJava_LengthInInchFieldValue",
      "getCLengthInInchFieldValueFromLengthInInchFieldValue",
      "createJava_RatingFieldValue",
      "getCRatingFieldValueFromRatingFieldValue",
      "createJava_StringEnumFieldValue",
      "getCStringEnumFieldValueFromStringEnumFieldValue",
      "createJava_UserUIDFieldValue",
      "getCUserUIDFieldValueFromUserUIDFieldValue",
  };
  EXPECT_EQ(expected, definedDynamicSymbols(VELMORAJC_LIBRARY));
}

TEST(BridgeExports, TheOriginalPlatformsFileNameLeadsToTheLibrary) {
  const std::filesystem::path library(VELMORAJC_LIBRARY);
  const std::filesystem::path jnilib = library.parent_path() / "libVelmoraJC.jnilib";
  ASSERT_TRUE(std::filesystem::is_symlink(jnilib));
  EXPECT_EQ(std::filesystem::canonical(library), std::filesystem::canonical(jnilib));
}

}  // namespace
