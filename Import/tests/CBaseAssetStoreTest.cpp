// The asset-store base classes as a store built on them answers through its
// interfaces: the store's defaults and nested parts, the parser, and the
// live-object count of the module that compiles them in.

#include "CBaseAssetStore.h"

#include <gtest/gtest.h>

#include <functional>

#include "FieldIdentifiers.h"
#include "IAssetStore.h"
#include "IFieldSupport.h"
#include "IPlugInModule.h"
#include "OrvanModule.h"
#include "PageStoreTestSupport.h"
#include "TestUnknown.h"

namespace {

struct tDefaultCase {
  const char* operation;
  std::function<tResultCode(IPlugInModule*, IAssetStore*, IAssetStoreInAsset*)> call;
  tResultCode expected;
};

}  // namespace

TEST_F(PageStoreTest, TheStoreAnswersWhatItDoesNotOfferWithTheDefaults) {
  unsigned number = 7;
  int flag = 7;
  unsigned short* text = nullptr;
  _GUID guid{};
  IAssetAccess* access = nullptr;
  IAssetAccessCollection* assets = nullptr;
  IAssetRef* ref = nullptr;
  const tDefaultCase cases[] = {
      {"getUIName", [&](auto* m, auto*, auto*) { return m->getUIName(0, &text); }, kcomNotImplemented},
      {"getVersion", [&](auto* m, auto*, auto*) { return m->getVersion(&number); }, kcomNotImplemented},
      {"showAboutDialog", [&](auto* m, auto*, auto*) { return m->showAboutDialog(); }, kcomNotImplemented},
      {"hasSetup", [&](auto* m, auto*, auto*) { return m->hasSetup(); }, 1},
      {"showSetupDialog", [&](auto* m, auto*, auto*) { return m->showSetupDialog(&flag); }, kcomNotImplemented},
      {"getIndSupportedRelation", [&](auto*, auto* s, auto*) { return s->getIndSupportedRelation(0, &guid); },
       kcomNotImplemented},
      {"getRelationNames",
       [&](auto*, auto* s, auto*) { return s->getRelationNames(ID_AssetRelationContains, 0, &text, &text); },
       kcomNotImplemented},
      {"createAssetAccess", [&](auto*, auto* s, auto*) { return s->createAssetAccess(guid, 0, &access); },
       kcomNotImplemented},
      {"createAssetRef", [&](auto*, auto* s, auto*) { return s->createAssetRef(nullptr, &ref); },
       kcomNotImplemented},
      {"createAssetRefFromStream", [&](auto*, auto* s, auto*) { return s->createAssetRefFromStream(nullptr, &ref); },
       kcomNotImplemented},
      {"browseForAsset", [&](auto*, auto* s, auto*) { return s->browseForAsset(0, nullptr, &access); },
       kcomNotImplemented},
      {"browseForMultipleAssets", [&](auto*, auto* s, auto*) { return s->browseForMultipleAssets(0, nullptr, &assets); },
       kcomNotImplemented},
      {"canBrowseForAsset", [&](auto*, auto* s, auto*) { return s->canBrowseForAsset(0); }, 1},
      {"canBrowseForMultipleAssets", [&](auto*, auto* s, auto*) { return s->canBrowseForMultipleAssets(0); }, 1},
      {"createTempAssetAccess", [&](auto*, auto* s, auto*) { return s->createTempAssetAccess(nullptr, guid, &access); },
       kcomNotImplemented},
      {"canCreateAssetRef", [&](auto*, auto* s, auto*) { return s->canCreateAssetRef(); }, kcomSuccess},
      {"convertToAssetAccessCollection",
       [&](auto*, auto* s, auto*) { return s->convertToAssetAccessCollection(nullptr, &assets); },
       kcomNotImplemented},
      {"writeAssetInformation", [&](auto*, auto* s, auto*) { return s->writeAssetInformation(nullptr, nullptr); },
       kcomNotImplemented},
      {"in-asset browseForAsset",
       [&](auto*, auto*, auto* i) { return i->browseForAsset(0, nullptr, nullptr, &flag, &access); },
       kcomNotImplemented},
      {"in-asset browseForMultipleAssets",
       [&](auto*, auto*, auto* i) { return i->browseForMultipleAssets(0, nullptr, nullptr, &flag, &assets); },
       kcomNotImplemented},
      {"in-asset canBrowseForAsset", [&](auto*, auto*, auto* i) { return i->canBrowseForAsset(0, nullptr); }, 1},
      {"in-asset canBrowseForMultipleAssets",
       [&](auto*, auto*, auto* i) { return i->canBrowseForMultipleAssets(0, nullptr); }, 1},
  };
  Held<CTestPageStore> holder;
  const auto module = holder.as<IPlugInModule>(IID_IPlugInModule);
  const auto store = holder.as<IAssetStore>(IID_IAssetStore);
  const auto inAsset = holder.as<IAssetStoreInAsset>(IID_IAssetStoreInAsset);
  for (const tDefaultCase& c : cases) {
    EXPECT_EQ(c.expected, c.call(module, store, inAsset)) << c.operation;
  }
  EXPECT_EQ(nullptr, text);
  EXPECT_EQ(nullptr, access);
  EXPECT_EQ(nullptr, ref);

  number = 7;
  EXPECT_EQ(kcomSuccess, store->countSupportedRelations(&number));
  EXPECT_EQ(0u, number);
  flag = 7;
  EXPECT_EQ(kcomSuccess, store->canConvertToAssetAccessCollection(nullptr, &flag));
  EXPECT_EQ(0, flag);
  EXPECT_EQ(kcomSuccess, holder->CBaseAssetStore::readAssetInformation(nullptr, nullptr));
  EXPECT_EQ(kcomSuccess, holder->CBaseAssetStore::getDefaultMasterCategoryName(&text));
  EXPECT_EQ("$Categories", takeText(text));
}

TEST_F(PageStoreTest, TheFieldSupportPartsAnswerFromTheStoresTable) {
  Held<CTestPageStore> holder;
  const auto fields = holder.as<IFieldSupport>(IID_IFieldSupport);
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  ASSERT_EQ(kTestPageFieldCount, count);
  for (unsigned index = 0; index < count; ++index) {
    _GUID field{};
    ASSERT_EQ(kcomSuccess, fields->getIndFieldID(index, &field));
    EXPECT_EQ(kTestPageFields[index].field, field) << index;
  }
  unsigned type = 9, flags = 0, interpretation = 0;
  EXPECT_EQ(kcomSuccess, fields->getFieldType(g_fidAssetCreationDate, &type));
  EXPECT_EQ(4u, type);
  EXPECT_EQ(kcomSuccess, holder.as<IFieldSupport2>(IID_IFieldSupport2)->getFieldFlags(g_fidAssetName, &flags));
  EXPECT_EQ(0x22Eu, flags);
  EXPECT_EQ(kcomSuccess,
            holder.as<IFieldSupport4>(IID_IFieldSupport4)->getValueInterpretation(g_fidPageNumber, &interpretation));
  EXPECT_EQ(7u, interpretation);
  EXPECT_NE(kcomSuccess, fields->getFieldType(g_fidDocumentName, &type)) << "a field the table lacks";

  // IFieldSupport3 asks the store, which the test store answers itself.
  unsigned short* name = nullptr;
  EXPECT_EQ(kcomSuccess, holder.as<IFieldSupport3>(IID_IFieldSupport3)->getDefaultMasterCategoryName(&name));
  EXPECT_EQ("Pages", takeText(name));
}

TEST_F(PageStoreTest, InitializeKeepsTheLatestHostUntilTheFinalRelease) {
  CTestUnknown first, second;
  {
    Held<CTestPageStore> holder;
    const auto module = holder.as<IPlugInModule>(IID_IPlugInModule);
    EXPECT_EQ(kcomSuccess, module->initialize(&first, nullptr));
    EXPECT_EQ(1u, first.held());
    EXPECT_EQ(kcomSuccess, module->initialize(&second, nullptr));
    EXPECT_EQ(0u, first.held());
    EXPECT_EQ(1u, second.held());
    EXPECT_EQ(kcomSuccess, module->initialize(nullptr, nullptr));
    EXPECT_EQ(0u, second.held());
    EXPECT_EQ(kcomSuccess, module->initialize(&first, nullptr));
  }
  EXPECT_EQ(0u, first.held());
}

TEST_F(PageStoreTest, EveryObjectCountsAsALiveObjectOfItsModule) {
  const std::function<COrvanTarget*()> makers[] = {
      [] { return static_cast<COrvanTarget*>(new CTestPageStore); },
      [] { return static_cast<COrvanTarget*>(CTestPageAccess::create()); },
      [] { return static_cast<COrvanTarget*>(new CTestPageRef); },
      [] { return static_cast<COrvanTarget*>(new CTestPageParser(1)); },
  };
  ASSERT_EQ(0, DllCanUnloadNow());
  for (const auto& make : makers) {
    COrvanTarget* const object = make();
    EXPECT_EQ(1, DllCanUnloadNow());
    object->ExternalRelease();
    EXPECT_EQ(0, DllCanUnloadNow());
  }
}

TEST_F(PageStoreTest, TheParserHandsOutEachPageOfTheHostThenNoMore) {
  const tAccessRef host = file("book.indd");
  Held<CTestPageStore> holder;
  holder->pageCount = 2;
  CInterfacePtr<IAssetParser> parser;
  ASSERT_EQ(kcomSuccess, holder.as<IAssetStoreInAsset>(IID_IAssetStoreInAsset)->openAssetParser(host, &parser));
  for (unsigned expected = 1; expected <= 2; ++expected) {
    tAccessRef next;
    _GUID relation{};
    ASSERT_EQ(kcomSuccess, parser->getNextRelatedAsset(&next, &relation));
    EXPECT_EQ(ID_AssetRelationContains, relation);
    unsigned index = 0;
    EXPECT_EQ(kcomSuccess, part<IMultiPageAssetAccess>(next, IID_IMultiPageAssetAccess)->getPageIndex(&index));
    EXPECT_EQ(expected, index);
  }
  tAccessRef none;
  _GUID relation{};
  EXPECT_EQ(1, parser->getNextRelatedAsset(&none, &relation));

  CBaseAssetParser* const base = new CTestPageParser(1);
  EXPECT_EQ(kcomNotImplemented, base->CBaseAssetParser::getNextRelatedAsset(&none, &relation));
  base->ExternalRelease();
}
