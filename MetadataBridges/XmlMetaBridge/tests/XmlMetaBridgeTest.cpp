// The XML metadata bridge (XmlMetaBridge.h) as the asset-store manager
// loads it, over the shared fixture of the pack side-car bridges
// (MetadataBridgeTestSupport.h); each written side-car is also checked
// with xmllint.
//
// Built into VelmoraComponentsTests, whose library session and local
// catalogs the tag needs.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>

#include "BridgeFrameChecks.h"
#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetConvert.h"
#include "IAssetInformation.h"
#include "IAssetMetadata.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "ICategoryInformation.h"
#include "ICategoryList.h"
#include "IPack.h"
#include "IPlugInModule.h"
#include "ITable.h"
#include "MetadataBridgeTestSupport.h"
#include "ModuleIdentity.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "assetstoremgr/AssetStoreMgrTestSupport.h"
#include "comRegistry.h"
#include "intf_IOptions.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// {8A631A61-0248-11D5-B509-0050BAEBA6C7} and {81D84CEB-241D-4B74-87CE-748360300AF5}.
constexpr _GUID kWriteOption = {0x8A631A61, 0x0248, 0x11D5, {0xB5, 0x09, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// Key of the style-sheet location in the options. The options table is keyed by text, so the tests
// store the location under the string CXString makes of this GUID.
constexpr _GUID kStyleSheet = {0x81D84CEB, 0x241D, 0x4B74, {0x87, 0xCE, 0x74, 0x83, 0x60, 0x30, 0x0A, 0xF5}};

const std::string& kCatalog = kBridgeTestCatalog;
constexpr int kRecordID = kBridgeTestRecordID;
// The leading space is part of the file name.
constexpr char kCategorySideCar[] = " VelmoraXMLMetadata.xmd";

// Whether xmllint takes the file as well-formed XML.
bool wellFormed(const std::string& path) {
  // The single quotes keep a path with spaces, such as the category side-car's, one shell
  // argument. With --noout xmllint prints no tree, so its exit status is the answer, and --nonet
  // keeps it from fetching anything over the network.
  const std::string command = std::string(XMLLINT_PROGRAM) + " --noout --nonet '" + path + "' 2>/dev/null";
  // system answers the wait status, which is 0 only when the shell ran and xmllint exited with 0.
  // An xmllint that cannot be started therefore also counts as not well-formed.
  return std::system(command.c_str()) == 0;
}

// Ties the shared fixture to this bridge's class, module and write-option key. The tests pass
// their bodies to withBridge as lambdas, so a failing ASSERT leaves only the lambda and control
// still returns to withBridge.
class XmlMetaBridgeTest : public MetadataBridgeTest {
 protected:
  XmlMetaBridgeTest() : MetadataBridgeTest(CLSID_XmlMetaBridge, XML_META_BRIDGE_MODULE, kWriteOption) {}
};

// ---- The component frame

TEST_F(XmlMetaBridgeTest, AnswersItsFiveInterfacesAndRefusesTheStoreOperations) {
  withBridge([&] {
    // The first list is what the bridge must answer, IUnknown besides the five of the test's name;
    // the second is what it must refuse.
    expectTheInterfaces({&IID_IPlugInModule, &IID_IAssetStore, &IID_IAssetMetadata, &IID_IAssetMetadata2,
                         &IID_IExternalMetadata, &IID_IUnknown},
                        {&IID_IAssetConvert});

    expectTheFrameRefusesTheStoreOperations(m_plugIn, m_store);
    CInterfacePtr<IAssetAccessCollection> assets;
    // The conversion is checked apart from the shared refusals, because bridges differ here: this
    // one answers kcomNotImplemented, while CFilterSideCarBridge answers kcomFailure.
    EXPECT_EQ(kcomNotImplemented, m_store->convertToAssetAccessCollection(nullptr, &assets));
  });
}

TEST_F(XmlMetaBridgeTest, InitializeNeedsTheManagerAndReleasesWhatAnEarlierCallKept) {
  withBridge([&] {
    TableOptions other(kWriteOption);
    // A count of 2 shows that the bridge already holds m_options before this test calls
    // initialize. The drop to 1 after the next call is that reference being given up.
    EXPECT_EQ(2u, m_options.references);
    ASSERT_EQ(kcomSuccess, m_plugIn->initialize(m_manager, &other));
    EXPECT_EQ(1u, m_options.references);
    EXPECT_EQ(2u, other.references);
    // A host that is no asset-store manager: the options serve as one.
    EXPECT_EQ(kcomFailure, m_plugIn->initialize(&other, &other));
    // Clears whatever the expected failure recorded, so that it cannot be taken for an error of a
    // later step.
    uerResetError();
    EXPECT_EQ(1u, other.references);
    // Puts the manager and m_options back, so withBridge gets the bridge in the state in which it
    // handed it over.
    ASSERT_EQ(kcomSuccess, m_plugIn->initialize(m_manager, &m_options));
  });
}

// ---- Naming and recognition

TEST_F(XmlMetaBridgeTest, TellsItsSideCarsByNameAndContent) {
  withBridge([&] {
    // Option 1 lets the write create the missing side-car, whose document the files below reuse.
    m_options.setWriteOption(1);
    const CInterfacePtr<IAssetAccess> photo = asset(m_folder.writeFile("photo.jpg", "jpeg"));
    ASSERT_EQ(kcomSuccess, write(photo, "Harbour")) << takeError();
    const std::string sideCarPath = m_folder.path("photo.jpg.xmd");
    ASSERT_TRUE(exists(sideCarPath));
    const std::string document = contentOf(sideCarPath);
    // The same good document under three names separates the two tests: .XMD must be accepted, so
    // case does not matter, and .xml must be refused, so content alone is not enough.
    m_folder.writeFile("notes.XMD", document);
    m_folder.writeFile("empty.xmd", "");
    m_folder.writeFile("text.xmd", "not XML at all");
    // Well-formed XML with an element named record is still refused, so neither being XML nor that
    // bare name makes a side-car.
    m_folder.writeFile("other.xmd",
                       "<?xml version=\"1.0\"?><record xmlns=\"http://www.velmora.org/XML/ns/Package/1.0\"/>");
    m_folder.writeFile("photo.xml", document);
    // 1 marks a file the bridge must claim as its own, 0 one it must leave alone.
    expectItsOwnFiles({{"photo.jpg.xmd", 1},
                       {"notes.XMD", 1},
                       {"empty.xmd", 0},
                       {"text.xmd", 0},
                       {"other.xmd", 0},
                       {"photo.xml", 0},
                       {"photo.jpg", 0}});
    CInterfacePtr<IAssetAccess> found;
    // With `create` 0 the call can only find the side-car that the write made.
    ASSERT_EQ(kcomSuccess, m_external->getExternalMetadata(photo, 0, &found));
    unsigned short* name = nullptr;
    ASSERT_EQ(kcomSuccess, found->getNameInContainer(&name));
    EXPECT_EQ("photo.jpg.xmd", CXString(name).getUTF8String());
    uStringDispose(name);
  });
}

TEST_F(XmlMetaBridgeTest, GetExternalMetadataCreatesOnlyWhenAsked) {
  withBridge([&] {
    // Option 2 does not stop getExternalMetadata from making a file; there the `create` argument
    // decides.
    m_options.setWriteOption(2);
    const CInterfacePtr<IAssetAccess> photo = asset(m_folder.writeFile("photo.jpg", "jpeg"));
    CInterfacePtr<IAssetAccess> sideCar;
    EXPECT_EQ(kcomFailure, m_external->getExternalMetadata(photo, 0, &sideCar));
    uerResetError();
    EXPECT_FALSE(exists(m_folder.path("photo.jpg.xmd")));
    ASSERT_EQ(kcomSuccess, m_external->getExternalMetadata(photo, 1, &sideCar)) << takeError();
    EXPECT_TRUE(exists(m_folder.path("photo.jpg.xmd")));
    // The file is made with no bytes at all. A document gets into it only with a later write.
    EXPECT_EQ("", contentOf(m_folder.path("photo.jpg.xmd")));

    // A link to nothing holds the name: the store would make a numbered
    // file instead, which is nobody's side-car, and no write goes there.
    const CInterfacePtr<IAssetAccess> linked = asset(m_folder.writeFile("linked.jpg", "jpeg"));
    // The target must not exist in the test folder. The name is then taken, while a check that
    // follows links finds no file.
    ASSERT_EQ(0, symlink("nowhere", m_folder.path("linked.jpg.xmd").c_str()));
    CInterfacePtr<IAssetAccess> numbered;
    EXPECT_EQ(kcomFailure, m_external->getExternalMetadata(linked, 1, &numbered));
    uerResetError();
    EXPECT_FALSE(numbered);
    // Option 1 would allow a new side-car, so the failure of this write comes from the occupied
    // name and not from the option.
    m_options.setWriteOption(1);
    EXPECT_EQ(kcomFailure, write(linked, "Harbour"));
    uerResetError();
    // This is the numbered name the store would choose with linked.jpg.xmd taken.
    EXPECT_FALSE(exists(m_folder.path("linked.jpg1.xmd")));
  });
}

// ---- Writing

TEST_F(XmlMetaBridgeTest, TheWriteOptionDecidesWhatIsCreatedAndChanged) {
  withBridge([&] { expectTheWriteOptionDecidesWhatIsCreatedAndChanged(".xmd", wellFormed, 0); });
}

TEST_F(XmlMetaBridgeTest, ANewSideCarTakesTheUmaskAndTheAssetsOwner) {
  withBridge([&] { expectANewSideCarTakesTheUmaskAndTheAssetsOwner(".xmd"); });
}

TEST_F(XmlMetaBridgeTest, TheDocumentNamesTheStyleSheetAndHoldsThePack) {
  withBridge([&] {
    m_options.setWriteOption(1);
    const struct {
      const char* location;
      const char* href;
    } cases[] = {
        {"", "file:///"},
        {"/usr/share/velmora/view.xsl", "file:///usr/share/velmora/view.xsl"},
        {"/srv/a b\"c?>.xsl", "file:///srv/a%20b%22c%3F%3E.xsl"},
    };
    int round = 0;
    for (const auto& c : cases) {
      m_options.strings[CXString(kStyleSheet).getUTF8String()] = c.location;
      // Every round has a photo of its own, photo0.jpg to photo2.jpg, so each write makes a new
      // side-car instead of changing the one before.
      const std::string name = "photo" + std::to_string(round++) + ".jpg";
      const CInterfacePtr<IAssetAccess> photo = asset(m_folder.writeFile(name, "jpeg"));
      ASSERT_EQ(kcomSuccess, write(photo, "Harbour")) << takeError();
      const std::string document = contentOf(m_folder.path(name + ".xmd"));
      // XML allows nothing before the declaration, hence offset 0 and not merely present.
      EXPECT_EQ(0u, document.find("<?xml ")) << document;
      const std::string instruction = std::string("<?xml-stylesheet type=\"text/xsl\" href=\"") + c.href + "\"?>";
      EXPECT_NE(std::string::npos, document.find(instruction)) << document;
      // The instruction has to stand before the root element. If it were missing, find would give
      // npos, the largest value, and this check would fail too.
      EXPECT_LT(document.find(instruction), document.find("record")) << document;
      EXPECT_TRUE(wellFormed(m_folder.path(name + ".xmd")));
      EXPECT_EQ("Harbour", readBack(photo));
    }
  });
}

// ---- Reading, and side-cars somebody else wrote

TEST_F(XmlMetaBridgeTest, ABrokenSideCarReadsAsNothingAndIsNeverWrittenOver) {
  withBridge([&] {
    // The samples are a root tag cut off midway, a document type whose external entity points at a
    // local file, three control bytes and 5000 opening brackets. The second is sound in syntax and
    // must be refused all the same. The third needs its explicit length, because as a C string it
    // would end at its first byte.
    expectABrokenSideCarIsReadAsNothingAndNeverWrittenOver(
        ".xmd", {
                    "<?xml version=\"1.0\"?><record",
                    "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r>&e;</r>",
                    std::string("\x00\x01\x02", 3),
                    std::string(5000, '<'),
                });
  });
}

TEST_F(XmlMetaBridgeTest, AnEmptySideCarReadsAsAnEmptyPackAndTakesAWholeDocument) {
  withBridge([&] {
    const CInterfacePtr<IAssetAccess> photo = asset(m_folder.writeFile("photo.jpg", "jpeg"));
    EXPECT_EQ("<none>", readBack(photo));
    m_folder.writeFile("photo.jpg.xmd", "");
    EXPECT_EQ("<none>", readBack(photo));
    CInterfacePtr<IPack> references;
    ASSERT_EQ(kcomSuccess, m_metadata2->getRecordReferences(photo, &references));
    // Starts at 5 so that a call that never sets the count cannot pass for an empty pack.
    unsigned count = 5;
    ASSERT_EQ(kcomSuccess, references->countItems(&count));
    EXPECT_EQ(0u, count);
    // The empty file already exists, so option 0 is enough for this write to fill it.
    m_options.setWriteOption(0);
    ASSERT_EQ(kcomSuccess, write(photo, "Harbour")) << takeError();
    EXPECT_TRUE(wellFormed(m_folder.path("photo.jpg.xmd")));
    EXPECT_EQ("Harbour", readBack(photo));
  });
}

// ---- Record references

TEST_F(XmlMetaBridgeTest, ListsItsRecordReferencesAndRewritesOnlyForARealRemoval) {
  withBridge([&] {
    m_options.setWriteOption(1);
    const CInterfacePtr<IAssetAccess> photo = asset(m_folder.writeFile("photo.jpg", "jpeg"));
    CInterfacePtr<IPack> references;
    // Without a side-car file the call fails. That differs from an empty file, which answers a
    // pack of 0 entries.
    EXPECT_EQ(kcomFailure, m_metadata2->getRecordReferences(photo, &references));
    uerResetError();
    ASSERT_EQ(kcomSuccess, write(photo, "Harbour", kRecordID)) << takeError();
    ASSERT_EQ(kcomSuccess, write(photo, "Quay", kRecordID + 1)) << takeError();
    // Collects the record IDs in the order the bridge lists them. It uses EXPECT throughout
    // because gtest's ASSERT macros need a function that returns nothing, and this lambda returns
    // the IDs.
    const auto listed = [&] {
      std::vector<int> ids;
      CInterfacePtr<IPack> list;
      unsigned count = 0;
      EXPECT_EQ(kcomSuccess, m_metadata2->getRecordReferences(photo, &list)) << takeError();
      // Without a list the loop below would go through a null pointer. The empty vector returned
      // instead makes the caller's comparison fail.
      if (!list || list->countItems(&count) != kcomSuccess) return ids;
      for (unsigned i = 0; i < count; ++i) {
        CInterfacePtr<IPack> entry;
        int id = 0;
        EXPECT_EQ(kcomSuccess, list->getIndPack(i, &entry));
        EXPECT_EQ(kcomSuccess, entry->getLong("RcID"_4cc, &id));
        ids.push_back(id);
      }
      return ids;
    };
    EXPECT_EQ((std::vector<int>{kRecordID, kRecordID + 1}), listed());

    const std::string sideCarPath = m_folder.path("photo.jpg.xmd");
    const std::string before = contentOf(sideCarPath);
    // A rewrite with identical bytes would show only in the file's time, so both content and time
    // are kept for comparison.
    const auto modified = std::filesystem::last_write_time(sideCarPath);
    const std::string otherCatalog("\x09\x09", 2);
    // The first case has the right catalog with an unlisted record, the second a listed record
    // under another catalog. A reference must match in both parts before anything is removed.
    const struct {
      const std::string* catalog;
      int recordID;
    } unknown[] = {{&kCatalog, 99}, {&otherCatalog, kRecordID}};
    for (const auto& c : unknown) {
      // Removing a reference that is not there counts as success, not as an error.
      EXPECT_EQ(kcomSuccess,
                m_metadata2->removeRecordReference(const_cast<char*>(c.catalog->data()), unsigned(c.catalog->size()),
                                                   c.recordID, nullptr, photo));
      EXPECT_EQ(before, contentOf(sideCarPath));
      EXPECT_EQ(modified, std::filesystem::last_write_time(sideCarPath));
    }
    // This removal goes through the manager and not straight to the bridge, so the manager's way
    // to the bridge is covered too.
    EXPECT_EQ(kcomSuccess, m_manager->removeRecordReference(const_cast<char*>(kCatalog.data()),
                                                            unsigned(kCatalog.size()), kRecordID, nullptr, photo))
        << takeError();
    EXPECT_TRUE(wellFormed(sideCarPath));
    EXPECT_EQ((std::vector<int>{kRecordID + 1}), listed());
    // The values of the removed reference stay in the side-car, under key
    // 0; a record without entry of its own falls back to the first record
    // entry left, which is the other reference's.
    EXPECT_NE(std::string::npos, contentOf(sideCarPath).find("Harbour"));
    EXPECT_EQ("Quay", readBack(photo));
  });
}

TEST_F(XmlMetaBridgeTest, WithWriteOptionTwoNothingIsRemoved) {
  withBridge([&] {
    m_options.setWriteOption(1);
    const CInterfacePtr<IAssetAccess> photo = asset(m_folder.writeFile("photo.jpg", "jpeg"));
    ASSERT_EQ(kcomSuccess, write(photo, "Harbour")) << takeError();
    const std::string before = contentOf(m_folder.path("photo.jpg.xmd"));
    // Switched only now, because the write above needs option 1 to create the side-car.
    m_options.setWriteOption(2);
    // The reference does exist here, so it is the option alone that keeps the file unchanged, and
    // the call still answers success.
    EXPECT_EQ(kcomSuccess, m_metadata2->removeRecordReference(const_cast<char*>(kCatalog.data()),
                                                              unsigned(kCatalog.size()), kRecordID, nullptr, photo));
    EXPECT_EQ(before, contentOf(m_folder.path("photo.jpg.xmd")));
  });
}

// ---- Categories

TEST_F(XmlMetaBridgeTest, CategoriesMapToNoFolderAndAreWrittenOnlyIntoAGivenOne) {
  withBridge([&] { expectCategoriesMapToNoFolderAndAreWrittenOnlyIntoAGivenOne(kCategorySideCar, "<record"); });
}

TEST_F(XmlMetaBridgeTest, ACategoryIsWrittenIntoTheGivenFoldersSideCarAndAddedToItLater) {
  withBridge([&] {
    m_options.setWriteOption(1);
    linkOnAdding(m_table, g_fidCategories);
    const CInterfacePtr<IAssetInformation> tag = newTag(nullptr);
    unsigned short* units = nullptr;
    // The carriage return separates two categories within the one field value; each is looked up
    // by its own name below.
    ASSERT_EQ(1, CXString("Trips\rHarbours").getNewUString(&units));
    ASSERT_EQ(kcomSuccess, tag->setFieldStringValue(g_fidCategories, units)) << takeError();
    uStringDispose(units);
    CInterfacePtr<ICategoryList> list;
    CInterfacePtr<ICategoryInformation> categories;
    // Both interfaces come from the same tag: `list` turns a name into its ID, and `categories` is
    // what the bridge takes the category from.
    query(tag, IID_ICategoryList, list);
    query(tag, IID_ICategoryInformation, categories);
    const auto idOf = [&](const char* name) {
      unsigned short* path = nullptr;
      EXPECT_EQ(1, CXString(name).getNewUString(&path));
      // Stays 0 if the lookup fails without setting it; the EXPECT reports that case.
      int id = 0;
      EXPECT_EQ(kcomSuccess, list->findCategory(path, &id)) << takeError();
      uStringDispose(path);
      return id;
    };
    // The folder itself is the asset here, and its side-car lies inside it under the fixed
    // category name.
    const CInterfacePtr<IAssetAccess> folder = asset(m_folder.root());
    void* const reference = const_cast<char*>(kCatalog.data());
    const std::string sideCar = m_folder.path(kCategorySideCar);

    // The tag holds both categories, but only the one whose ID is passed may reach the file.
    ASSERT_EQ(kcomSuccess, m_metadata2->writeCategoryInformationTo(reference, unsigned(kCatalog.size()), idOf("Trips"),
                                                                   categories, folder))
        << takeError();
    EXPECT_TRUE(wellFormed(sideCar));
    const std::string first = contentOf(sideCar);
    EXPECT_NE(std::string::npos, first.find("Trips"));
    EXPECT_EQ(std::string::npos, first.find("Harbours"));

    // The side-car now exists, so a write that started a fresh document would lose Trips.
    ASSERT_EQ(kcomSuccess, m_metadata2->writeCategoryInformationTo(reference, unsigned(kCatalog.size()),
                                                                   idOf("Harbours"), categories, folder))
        << takeError();
    EXPECT_TRUE(wellFormed(sideCar));
    const std::string both = contentOf(sideCar);
    EXPECT_NE(std::string::npos, both.find("Trips")) << "the earlier category is kept";
    EXPECT_NE(std::string::npos, both.find("Harbours"));
  });
}

// ---- A write killed midway

TEST_F(XmlMetaBridgeTest, AKilledWriteLeavesTheOldOrTheNewDocument) {
  // A file torn between two states would not pass wellFormed, which is why the shared check is
  // given it.
  withBridge([&] { expectAKilledWriteLeavesTheOldOrTheNewPack("photo.jpg.xmd", wellFormed); });
}

}  // namespace
