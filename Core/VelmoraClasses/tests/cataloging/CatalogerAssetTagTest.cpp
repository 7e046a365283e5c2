// The cataloger asset tag (CCatalogerAssetTag.h) over a real local catalog
// whose records layout links fields to two test modules in each way field
// linking allows (AssetTagTestSupport.h): what each purpose takes, where a
// source field's values go, which value wins, what reads answer, and the
// tag's own life. Each case runs in a child process.

#include "CCatalogerAssetTag.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CItem.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "ITable.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "cataloging/AssetTagTestSupport.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

namespace {

int canSet(IAssetInformation* tag, const _GUID& field) {
  int can = -1;
  EXPECT_EQ(kcomSuccess, tag->canSetFieldValue(field, &can)) << takeError();
  return can;
}

}  // namespace

// Purposes 3 and 5 refuse every write and leave the record as it was;
// purpose 5 reads the named field itself.
TEST(CatalogerAssetTag, SavingAndConverterPurposesRefuseWritesAndPurposeFiveReadsTheFieldItself) {
  inChildProcess([] {
    TagScope scope;
    ASSERT_TRUE(scope.item);
    TestFieldSupport source(moduleAFields());
    for (tCatalogerAssetTagPurpose purpose : {kCatalogerAssetTagSavingMetadata, kCatalogerAssetTagReadOnly}) {
      SCOPED_TRACE(purpose);
      CInterfacePtr<IAssetInformation> tag = scope.tag(purpose);
      ASSERT_TRUE(tag);
      TagScope::attach(tag, kModuleA, &source);
      EXPECT_EQ(kcomFailure, writeText(tag, kShared, "refused"));
      EXPECT_EQ(8000u, takeError());
      EXPECT_EQ(kcomFailure, tag->setFieldIntegerValue(kCount, 4));
      EXPECT_EQ(8000u, takeError());
      EXPECT_EQ(kcomFailure, tag->clearField(kShared));
      EXPECT_EQ(8000u, takeError());
      EXPECT_EQ(0, canSet(tag, kShared));
      EXPECT_EQ("<none>", textIn(scope.item, kShared));
    }

    ASSERT_EQ(1, scope.item->setStringValue(kShared, CXString("own"))) << takeError();
    CInterfacePtr<IAssetInformation> converter = scope.tag(kCatalogerAssetTagReadOnly);
    TagScope::attach(converter, kModuleA, &source);
    EXPECT_EQ("own", readText(converter, kShared));
    // kHeadline links to kTitle, but purpose 5 does not link.
    EXPECT_EQ("<failed>", readText(converter, kHeadline));
    uerResetError();
    int canGet = -1;
    EXPECT_EQ(kcomSuccess,
              tagPart<IAssetInformation2>(converter, IID_IAssetInformation2)->canGetFieldValue(kShared, &canGet));
    EXPECT_EQ(1, canGet);
  });
}

// Purpose 0 collects the five base fields, the first value of each, and
// needs only the catalog; purposes 2 and 4 never write the record creation
// date, purpose 4 never the asset modification ID.
TEST(CatalogerAssetTag, PurposesDecideWhichFieldsAreTaken) {
  inChildProcess([] {
    TagScope scope;
    ASSERT_TRUE(scope.item);
    CInterfacePtr<IAssetInformation> base = scope.tag(kCatalogerAssetTagBaseInformation, false);
    ASSERT_TRUE(base);
    EXPECT_EQ(1, canSet(base, g_fidUnixFileID));
    EXPECT_EQ(kcomSuccess, base->setFieldIntegerValue(g_fidUnixFileID, 5));
    EXPECT_EQ(kcomSuccess, base->setFieldIntegerValue(g_fidUnixFileID, 6));
    EXPECT_EQ(kcomSuccess, writeText(base, g_fidAssetName, "photo.jpg"));
    EXPECT_EQ(kcomSuccess, writeText(base, kShared, "not collected"));
    int value = 0;
    EXPECT_EQ(kcomSuccess, base->getFieldIntegerValue(g_fidUnixFileID, &value));
    EXPECT_EQ(5, value);
    EXPECT_EQ(0, canSet(base, g_fidUnixFileID));
    EXPECT_EQ("photo.jpg", readText(base, g_fidAssetName));
    EXPECT_EQ(kcomFailure, base->getFieldIntegerValue(g_fidAlmostUniqueAssetID, &value));
    EXPECT_EQ(8000u, takeError());
    EXPECT_EQ(kcomFailure, base->getFieldBooleanValue(kFlag, &value));
    EXPECT_EQ(8000u, takeError());

    void* none = nullptr;
    EXPECT_EQ(0, CCatalogerAssetTag::newObject(CXString(), CXString(), nullptr, nullptr, -1, kCatalogerAssetTagAdding,
                                               nullptr, nullptr, IID_IAssetInformation, &none));
    uerResetError();
    EXPECT_EQ(nullptr, none);

    TestFieldSupport source(moduleAFields());
    const struct {
      tCatalogerAssetTagPurpose purpose;
      bool creationDateTaken;
      bool modificationIDTaken;
    } cases[] = {{kCatalogerAssetTagAdding, true, true},
                 {kCatalogerAssetTagUpdating, false, true},
                 {kCatalogerAssetTagUpdatingAssetReference, false, false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.purpose);
      CInterfacePtr<CItem> item = unsavedItem(scope.collection);
      CInterfacePtr<IAssetInformation> tag;
      ASSERT_EQ(1, CCatalogerAssetTag::newObject(CXString(), CXString(), nullptr, item, -1, c.purpose, nullptr, nullptr,
                                                 IID_IAssetInformation, reinterpret_cast<void**>(&tag)))
          << takeError();
      TagScope::attach(tag, kModuleA, &source);
      EXPECT_EQ(c.creationDateTaken, canSet(tag, g_fidRecordCreationDate) == 1);
      EXPECT_EQ(c.modificationIDTaken, canSet(tag, g_fidAssetModificationID) == 1);
      EXPECT_EQ(kcomSuccess, tag->setFieldDateValue(g_fidRecordCreationDate, 1000000));
      EXPECT_EQ(kcomSuccess, writeText(tag, g_fidAssetModificationID, "m1"));
      int has = 0;
      ASSERT_EQ(1, item->hasValue(g_fidRecordCreationDate, &has)) << takeError();
      EXPECT_EQ(c.creationDateTaken, has == 1);
      EXPECT_EQ(c.modificationIDTaken ? "m1" : "<none>", textIn(item, g_fidAssetModificationID));
    }
  });
}

// Without a record item, writes of the writing purposes succeed and leave
// 8000 for the pipeline to collect.
TEST(CatalogerAssetTag, WritesWithoutAnItemSucceedAndLeaveTheError) {
  inChildProcess([] {
    TagScope scope;
    TestFieldSupport source(moduleAFields());
    for (tCatalogerAssetTagPurpose purpose :
         {kCatalogerAssetTagAdding, kCatalogerAssetTagUpdating, kCatalogerAssetTagUpdatingAssetReference}) {
      SCOPED_TRACE(purpose);
      CInterfacePtr<IAssetInformation> tag = scope.tag(purpose, false);
      ASSERT_TRUE(tag);
      TagScope::attach(tag, kModuleA, &source);
      uerResetError();
      EXPECT_EQ(kcomSuccess, writeText(tag, kShared, "lost"));
      EXPECT_EQ(8000u, takeError());
    }
  });
}

// Where a source field's values go: to active linked module fields and to
// same-GUID fields that link all matching fields unless an inactive entry
// blocks them, never into formula fields or outside the restriction, and
// into every target in its own type.
TEST(CatalogerAssetTag, LinkingTakesSourceFieldsToTheFieldsThatListThem) {
  inChildProcess([] {
    TagScope scope;
    ASSERT_TRUE(scope.item);
    TestFieldSupport a(moduleAFields()), b({{kSubtitle, 0, 0, {}}});
    CInterfacePtr<IAssetInformation> tag = scope.tag(kCatalogerAssetTagAdding);
    ASSERT_TRUE(tag);
    TagScope::attach(tag, kModuleA, &a);
    EXPECT_EQ(kcomSuccess, writeText(tag, kHeadline, "Headline"));
    EXPECT_EQ(kcomSuccess, writeText(tag, kSubtitle, "from A"));
    EXPECT_EQ(kcomSuccess, writeText(tag, kShared, "shared"));
    EXPECT_EQ(kcomSuccess, writeText(tag, kFormula, "computed"));
    EXPECT_EQ(kcomSuccess, tag->setFieldIntegerValue(kNumber, 42));
    EXPECT_EQ("Headline", textIn(scope.item, kTitle));
    EXPECT_EQ("<none>", textIn(scope.item, kIgnored));
    EXPECT_EQ("<none>", textIn(scope.item, kSubtitle));
    EXPECT_EQ("shared", textIn(scope.item, kShared));
    EXPECT_EQ("<none>", textIn(scope.item, kFormula));
    int count = 0;
    ASSERT_EQ(1, scope.item->getInt32Value(kCount, &count)) << takeError();
    EXPECT_EQ(42, count);
    EXPECT_EQ("42", textIn(scope.item, kNumberText));

    // The unlinked field: no effect, no value, nothing to set.
    EXPECT_EQ(kcomSuccess, writeText(tag, kUnlinked, "nowhere"));
    EXPECT_EQ("<failed>", readText(tag, kUnlinked));
    EXPECT_EQ(19074u, takeError());
    EXPECT_EQ(0, canSet(tag, kUnlinked));

    // Module B has no inactive entry for the subtitle.
    TagScope::attach(tag, kModuleB, &b);
    EXPECT_EQ(kcomSuccess, writeText(tag, kSubtitle, "from B"));
    EXPECT_EQ("from B", textIn(scope.item, kSubtitle));

    CInterfacePtr<CItem> other = unsavedItem(scope.collection);
    CStdSet<_GUID> restriction;
    ASSERT_EQ(1, restriction.add(kShared));
    CInterfacePtr<IAssetInformation> restricted;
    ASSERT_EQ(
        1, CCatalogerAssetTag::newObject(CXString(), CXString(), nullptr, other, -1, kCatalogerAssetTagAdding, nullptr,
                                         &restriction, IID_IAssetInformation, reinterpret_cast<void**>(&restricted)))
        << takeError();
    TagScope::attach(restricted, kModuleA, &a);
    EXPECT_EQ(kcomSuccess, writeText(restricted, kHeadline, "Headline"));
    EXPECT_EQ(kcomSuccess, writeText(restricted, kShared, "kept"));
    EXPECT_EQ("<none>", textIn(other, kTitle));
    EXPECT_EQ("kept", textIn(other, kShared));
  });
}

// Across sources the first value of a target wins, append fields collect
// every text, and a source change rebuilds the map while the written
// targets stay protected.
TEST(CatalogerAssetTag, TheFirstValueWinsAcrossSourcesExceptInAppendFields) {
  inChildProcess([] {
    TagScope scope;
    ASSERT_TRUE(scope.item);
    TestFieldSupport a(moduleAFields()), b({{kShared, 0, 0, {}}, {kNotes, 0, 0, {}}, {kSubtitle, 0, 0, {}}});
    CInterfacePtr<IAssetInformation> tag = scope.tag(kCatalogerAssetTagAdding);
    ASSERT_TRUE(tag);
    CInterfacePtr<IAssetInformationSrc2> sources = tagPart<IAssetInformationSrc2>(tag, IID_IAssetInformationSrc2);
    TagScope::attach(tag, kModuleA, &a);
    EXPECT_EQ(kcomSuccess, writeText(tag, kShared, "first"));
    EXPECT_EQ(kcomSuccess, writeText(tag, kNotes, "one"));
    EXPECT_EQ("one", textIn(scope.item, kNotes));
    EXPECT_EQ(1, canSet(tag, kNotes));
    EXPECT_EQ(0, canSet(tag, kShared));

    _GUID saved = {};
    CInterfacePtr<IFieldSupport> savedSource;
    ASSERT_EQ(kcomSuccess, sources->getInformationSource(&saved, &savedSource));
    EXPECT_TRUE(saved == kModuleA);
    EXPECT_EQ(static_cast<IFieldSupport*>(&a), static_cast<IFieldSupport*>(savedSource));

    TagScope::attach(tag, kModuleB, &b);
    EXPECT_EQ(kcomSuccess, writeText(tag, kShared, "second"));
    EXPECT_EQ(kcomSuccess, writeText(tag, kNotes, "two"));
    EXPECT_EQ(kcomSuccess, writeText(tag, kSubtitle, "only B links it"));
    EXPECT_EQ("first", textIn(scope.item, kShared));
    EXPECT_EQ("one\rtwo", textIn(scope.item, kNotes));
    EXPECT_EQ("only B links it", textIn(scope.item, kSubtitle));

    ASSERT_EQ(kcomSuccess, sources->setInformationSource(saved, savedSource));
    _GUID restored = {};
    CInterfacePtr<IFieldSupport> restoredSource;
    ASSERT_EQ(kcomSuccess, sources->getInformationSource(&restored, &restoredSource));
    EXPECT_TRUE(restored == kModuleA);

    // A source whose category fields cannot be read is not attached.
    const tResultCode refused = kcomFailure, given = kcomSuccess;
    b.categoryResult = &refused;
    EXPECT_EQ(kcomFailure, sources->setInformationSource(kModuleB, &b));
    b.categoryResult = &given;
    EXPECT_EQ(kcomSuccess, sources->setInformationSource(kModuleB, &b));
    EXPECT_EQ(kcomSuccess, sources->setInformationSource(NULL_GUID, nullptr));
    ASSERT_EQ(kcomSuccess, sources->getInformationSource(&restored, &restoredSource));
    EXPECT_TRUE(restored == NULL_GUID);
    EXPECT_FALSE(restoredSource);

    savedSource = nullptr;
    restoredSource = nullptr;
    sources = nullptr;
    tag = nullptr;
    EXPECT_EQ(0u, a.held());
    EXPECT_EQ(0u, b.held());
  });
}

// Reads answer from the first linked target with a value; integer sets
// and bytes are copied as far as the caller's buffer goes, never beyond.
TEST(CatalogerAssetTag, ReadsCopyAtMostWhatTheCallerHasRoomFor) {
  inChildProcess([] {
    TagScope scope;
    ASSERT_TRUE(scope.item);
    std::vector<TestFieldSupport::tField> fields = moduleAFields();
    fields.push_back({g_fidAssetReference, 5, 0, {}});
    TestFieldSupport a(fields);
    CInterfacePtr<IAssetInformation> tag = scope.tag(kCatalogerAssetTagAdding);
    ASSERT_TRUE(tag);
    TagScope::attach(tag, kModuleA, &a);
    CInterfacePtr<IAssetInformation4> tag4 = tagPart<IAssetInformation4>(tag, IID_IAssetInformation4);

    int ids[] = {2, 0, 1};
    EXPECT_EQ(kcomSuccess, tag4->setFieldIntArrayValue(kColours, ids, 3)) << takeError();
    unsigned count = 0;
    EXPECT_EQ(kcomSuccess, tag4->getFieldIntArrayValue(kColours, nullptr, &count)) << takeError();
    EXPECT_EQ(3u, count);
    int two[2] = {-1, -1};
    count = 2;
    EXPECT_EQ(kcomSuccess, tag4->getFieldIntArrayValue(kColours, two, &count));
    EXPECT_EQ(2u, count);
    EXPECT_EQ(0, two[0]);
    EXPECT_EQ(1, two[1]);

    unsigned char bytes[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(kcomFailure, tag->setFieldBinaryValue(g_fidAssetReference, bytes, -1));
    EXPECT_EQ(28u, takeError());
    EXPECT_EQ(kcomSuccess, tag->setFieldBinaryValue(g_fidAssetReference, bytes, 5));
    int size = 0;
    EXPECT_EQ(kcomSuccess, tag->getFieldBinaryValueSize(g_fidAssetReference, &size));
    EXPECT_EQ(5, size);
    unsigned char buffer[5] = {};
    int copied = -1;
    EXPECT_EQ(kcomSuccess, tag->getFieldBinaryValue(g_fidAssetReference, buffer, 3, &copied));
    EXPECT_EQ(3, copied);
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3, 0, 0}), std::vector<unsigned char>(buffer, buffer + 5));
    EXPECT_EQ(kcomFailure, tag->getFieldBinaryValue(g_fidAssetReference, buffer, -1, &copied));
    EXPECT_EQ(28u, takeError());
    EXPECT_EQ(0, copied);

    int isSet = -1;
    EXPECT_EQ(kcomSuccess, tag->isFieldValueSet(kShared, &isSet));
    EXPECT_EQ(0, isSet);
    EXPECT_EQ(kcomSuccess, writeText(tag, kShared, "there"));
    EXPECT_EQ(kcomSuccess, tag->isFieldValueSet(kShared, &isSet));
    EXPECT_EQ(1, isSet);
    EXPECT_EQ("there", readText(tag, kShared));
    EXPECT_EQ(kcomSuccess, tag->setFieldPixmapValue(kShared, nullptr));
  });
}

// A live tag keeps the class library loaded; released tags leave nothing.
TEST(CatalogerAssetTag, LiveTagsCountInTheModulesUsage) {
  inChildProcess([] {
    TagScope scope;
    void* const library = dlopen(VELMORA_CLASSES_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, library);
    auto* const canUnloadNow = reinterpret_cast<tResultCode (*)()>(dlsym(library, "DllCanUnloadNow"));
    ASSERT_NE(nullptr, canUnloadNow);
    const tResultCode before = canUnloadNow();
    {
      CInterfacePtr<IAssetInformation> tag = scope.tag(kCatalogerAssetTagAdding);
      ASSERT_TRUE(tag);
      EXPECT_EQ(1, canUnloadNow());
    }
    EXPECT_EQ(before, canUnloadNow());
    dlclose(library);
  });
}

// Integer values written towards the categories field assign categories,
// and accumulate; texts become categories below the source's root. Reading
// the field gives the names of the record's categories below that root.
TEST(CatalogerAssetTag, CategoryIDsAreAssignedAndReadBackAsNamesBelowTheRoot) {
  inChildProcess([] {
    TagScope scope;
    ASSERT_TRUE(scope.item);
    CategoryRecordSet engine(scope.client);
    const int red = engine.add(0, "Red"), blue = engine.add(0, "Blue"), inside = engine.add(red, "Inside");
    std::vector<TestFieldSupport::tField> fields = moduleAFields();
    fields.push_back({g_fidCategories, 2, 0, {}});
    TestFieldSupport a(fields), b({{g_fidCategories, 2, 0, {}}});

    // Module A files its categories under "Red", module B at the top.
    scope.linkCategories({{kModuleA, g_fidCategories, "Red"}, {kModuleB, g_fidCategories, ""}});

    CInterfacePtr<IAssetInformation> tag = scope.tag(kCatalogerAssetTagAdding);
    ASSERT_TRUE(tag);
    TagScope::attach(tag, kModuleA, &a);
    EXPECT_EQ(kcomSuccess, tag->setFieldIntegerValue(g_fidCategories, blue));
    EXPECT_EQ(kcomSuccess, tag->setFieldIntegerValue(g_fidCategories, inside));
    EXPECT_EQ(kcomSuccess, tag->setFieldIntegerValue(g_fidCategories, red));
    EXPECT_EQ(kcomSuccess, writeText(tag, g_fidCategories, "Green"));
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ("Red\rInside\rGreen", readText(tag, g_fidCategories));
    TagScope::attach(tag, kModuleB, &b);
    EXPECT_EQ("Red\rBlue\rInside\rGreen", readText(tag, g_fidCategories));
  });
}
