// The cataloger asset tag's referenced records and assets over a real
// local catalog: who may ask for them, what is recorded in the
// contained-assets field, how one source's report replaces another's, and
// that a failed report stores nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CAssetXRefFieldValue.h"
#include "CCatalogerAssetTag.h"
#include "CItem.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IReferencedAssets.h"
#include "TestErrors.h"
#include "cataloging/AssetLinks.h"
#include "cataloging/AssetTagTestSupport.h"
#include "cataloging/CrossPlatformClient.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

namespace {

// A source that reports referenced assets: the contained-assets field.
std::vector<TestFieldSupport::tField> referencingFields() { return {{g_fidContainedAssets, 5, 0, {}}}; }

// The item's references of the relation "references", by record ID.
std::map<int, std::string> referencesOf(CItem* item) {
  return assetLinksOf(item, g_fidContainedAssets, ID_AssetRelationReferences);
}

CInterfacePtr<IPack> newRecordPack(bool list = false) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, list ? createListPackInstance(&pack) : createRecPackInstance(&pack));
  return pack;
}

// One entry of a referenced-records pack; a null `cRef` leaves 'CRef' out.
CInterfacePtr<IPack> referencePack(int recordID, const char* cRef) {
  CInterfacePtr<IPack> reference = newRecordPack();
  if (cRef) {
    reference->putByteArray("CRef"_4cc, reinterpret_cast<unsigned char*>(const_cast<char*>(cRef)),
                            unsigned(std::strlen(cRef)));
  }
  reference->putLong("RcID"_4cc, recordID);
  return reference;
}

struct ReferencesScope : TagScope {
  ReferencesScope() : source(referencingFields()), other(referencingFields()) {}

  // A tag over the record (kept in `held`) with module A's source
  // attached, asked in the cross-platform client for its referenced
  // assets.
  CInterfacePtr<IReferencedAssets> references(tCatalogerAssetTagPurpose purpose = kCatalogerAssetTagUpdating) {
    becomeCrossPlatformClient();
    held = tag(purpose);
    if (!held) return CInterfacePtr<IReferencedAssets>();
    TagScope::attach(held, kModuleA, &source);
    return tagPart<IReferencedAssets>(held, IID_IReferencedAssets);
  }

  TestFieldSupport source;
  TestFieldSupport other;
  CInterfacePtr<IAssetInformation> held;
};

unsigned short* units(const char* text, std::u16string* keep) {
  *keep = std::u16string(text, text + std::strlen(text));
  return reinterpret_cast<unsigned short*>(keep->data());
}

}  // namespace

// Outside the cross-platform client a local catalog's tag does not take
// references; in it, it does.
TEST(AssetTagReferences, AnsweredForLocalCatalogsOnlyInTheCrossPlatformClient) {
  inChildProcess([] {
    ReferencesScope scope;
    ASSERT_TRUE(scope.item);
    CInterfacePtr<IAssetInformation> tag = scope.tag(kCatalogerAssetTagUpdating);
    ASSERT_TRUE(tag);
    CInterfacePtr<IReferencedAssets> refused;
    EXPECT_EQ(kcomNoInterface, tag->QueryInterface(IID_IReferencedAssets, reinterpret_cast<void**>(&refused)));
    EXPECT_FALSE(refused);

    becomeCrossPlatformClient();
    CInterfacePtr<IReferencedAssets> answered;
    EXPECT_EQ(kcomSuccess, tag->QueryInterface(IID_IReferencedAssets, reinterpret_cast<void**>(&answered)));
    EXPECT_TRUE(answered);
  });
}

// One source accumulates its references; the next source's report
// replaces them. The bytes handed with a record are not kept.
TEST(AssetTagReferences, AnotherSourceReplacesTheReferencesOfTheFirst) {
  inChildProcess([] {
    ReferencesScope scope;
    ASSERT_TRUE(scope.item);
    CInterfacePtr<IReferencedAssets> references = scope.references();
    ASSERT_TRUE(references);
    std::u16string keep;
    unsigned char data[] = {1, 2, 3};
    for (int id : {11, 12, 13})
      EXPECT_EQ(kcomSuccess, references->addReferencedRecord(units("page.indd", &keep), data, 3, id)) << takeError();
    EXPECT_EQ((std::map<int, std::string>{{11, "page.indd"}, {12, "page.indd"}, {13, "page.indd"}}),
              referencesOf(scope.item));

    TagScope::attach(scope.held, kModuleB, &scope.other);
    EXPECT_EQ(kcomSuccess, references->addReferencedRecord(units("logo.eps", &keep), nullptr, 0, 21)) << takeError();
    EXPECT_EQ((std::map<int, std::string>{{21, "logo.eps"}}), referencesOf(scope.item));
  });
}

// Only references without a catalog reference of their own are recorded,
// under their entry's name; an entry without references fails the whole
// report and leaves the record as it was.
TEST(AssetTagReferences, ReferencedRecordsPackRecordsLocalReferencesOrNothing) {
  inChildProcess([] {
    ReferencesScope scope;
    ASSERT_TRUE(scope.item);
    CInterfacePtr<IReferencedAssets> references = scope.references();
    ASSERT_TRUE(references);

    CInterfacePtr<IPack> records = newRecordPack(true);
    CInterfacePtr<IPack> entry = newRecordPack();
    CInterfacePtr<IPack> refs = newRecordPack(true);
    refs->appendPack(referencePack(31, ""));
    refs->appendPack(referencePack(32, "elsewhere"));
    entry->putString("Name"_4cc, CXString("cover.psd"));
    entry->putPack("Refs"_4cc, refs);
    records->appendPack(entry);
    EXPECT_EQ(kcomSuccess, references->setReferencedRecords(records)) << takeError();
    EXPECT_EQ((std::map<int, std::string>{{31, "cover.psd"}}), referencesOf(scope.item));

    const std::vector<std::pair<const char*, CInterfacePtr<IPack>>> broken = {
        {"an entry without references",
         [] {
           CInterfacePtr<IPack> entry = newRecordPack();
           entry->putString("Name"_4cc, CXString("back.psd"));
           return entry;
         }()},
        {"a reference without 'CRef'", [] {
           CInterfacePtr<IPack> entry = newRecordPack();
           CInterfacePtr<IPack> refs = newRecordPack(true);
           refs->appendPack(referencePack(41, ""));
           refs->appendPack(referencePack(42, nullptr));
           entry->putString("Name"_4cc, CXString("back.psd"));
           entry->putPack("Refs"_4cc, refs);
           return entry;
         }()}};
    for (const auto& [what, brokenEntry] : broken) {
      SCOPED_TRACE(what);
      CInterfacePtr<IPack> report = newRecordPack(true);
      CInterfacePtr<IPack> good = newRecordPack();
      CInterfacePtr<IPack> goodRefs = newRecordPack(true);
      goodRefs->appendPack(referencePack(33, ""));
      good->putString("Name"_4cc, CXString("front.psd"));
      good->putPack("Refs"_4cc, goodRefs);
      report->appendPack(good);
      report->appendPack(brokenEntry);
      EXPECT_EQ(kcomFailure, references->setReferencedRecords(report));
      uerResetError();
      EXPECT_EQ((std::map<int, std::string>{{31, "cover.psd"}}), referencesOf(scope.item));
    }
  });
}

// A tag that may not write the contained-assets field takes every report
// as done and records nothing.
TEST(AssetTagReferences, ATagThatMayNotWriteTheFieldIgnoresReports) {
  inChildProcess([] {
    ReferencesScope scope;
    ASSERT_TRUE(scope.item);
    CInterfacePtr<IReferencedAssets> references = scope.references(kCatalogerAssetTagSavingMetadata);
    ASSERT_TRUE(references);
    std::u16string keep;
    EXPECT_EQ(kcomSuccess, references->addReferencedRecord(units("page.indd", &keep), nullptr, 0, 11));
    CInterfacePtr<IPack> records = newRecordPack(true);
    records->appendPack(newRecordPack());
    EXPECT_EQ(kcomSuccess, references->setReferencedRecords(records));
    EXPECT_TRUE(referencesOf(scope.item).empty());
  });
}
