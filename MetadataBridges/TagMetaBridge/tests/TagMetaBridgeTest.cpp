// The native pack side-car bridge (TagMetaBridge.h) as the asset-store
// manager loads it, over the shared fixture of the pack side-car bridges
// (MetadataBridgeTestSupport.h), and its side-car form
// (TagSideCarFormat.h) over memory streams. A written side-car is compared
// byte for byte with the pack the metadata pack itself writes for the same
// record, in stream order.
//
// Built into VelmoraComponentsTests, whose library session and local
// catalogs the tag needs.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "BridgeFrameChecks.h"
#include "CMetadataPackUtils.h"
#include "FourCharCode.h"
#include "IAssetConvert.h"
#include "ICategoryInformation.h"
#include "IPack.h"
#include "MetadataBridgeTestSupport.h"
#include "TagSideCarFormat.h"
#include "TestErrors.h"
#include "TestStreams.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// {47B16A8B-CEA4-4CB0-B443-9D0F0CD409FB}
constexpr _GUID kWriteOption = {0x47B16A8B, 0xCEA4, 0x4CB0, {0xB4, 0x43, 0x9D, 0x0F, 0x0C, 0xD4, 0x09, 0xFB}};
// The expected name is a literal of its own, so a change to g_szMetadataTagFileName does not
// silently change what these tests look for.
constexpr char kCategorySideCar[] = " VelmoraMetadata.tag";

// The metadata calls take the catalog reference as a plain void*, so the const of the shared
// constant's bytes is cast away. The length travels separately, from catalogLength().
void* catalog() { return const_cast<char*>(kBridgeTestCatalog.data()); }
unsigned catalogLength() { return unsigned(kBridgeTestCatalog.size()); }

// The bytes of `pack` in stream order, the pack left in host order.
std::string streamBytesOf(IPack* pack) {
  // The first copyToBuffer gets no buffer and reports the size, the second fills a string of that
  // size. The pack has to be swapped before both and turned back afterwards, or a caller that goes
  // on using it would read its values with their bytes reversed.
  unsigned size = 0;
  EXPECT_EQ(kcomSuccess, pack->swap(1));
  EXPECT_EQ(kcomSuccess, pack->copyToBuffer(nullptr, &size));
  std::string bytes(size, '\0');
  EXPECT_EQ(kcomSuccess, pack->copyToBuffer(reinterpret_cast<unsigned char*>(bytes.data()), &size));
  EXPECT_EQ(kcomSuccess, pack->swap(0));
  return bytes;
}

// EXPECT rather than ASSERT, because a failing ASSERT returns without a value and does not compile
// in a function that returns one.
CInterfacePtr<IPack> newRecordPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

// Whether the file holds a whole pack in stream order.
bool wholePack(const std::string& path) {
  // The empty check is needed because tagReadPack takes a stream of length 0 as an empty record
  // pack and answers 1. Without it a side-car that was created but not yet filled would count as
  // whole.
  MemoryStream stream;
  stream.bytes = contentOf(path);
  CInterfacePtr<IPack> pack;
  return !stream.bytes.empty() && tagReadPack(&stream, &pack);
}

// Reads the pending error number and clears it, so the next check starts from 0 and does not see
// this failure again.
unsigned lastError() {
  unsigned number = 0;
  uerGetError_func(&number, 0, nullptr, __FILE__, __LINE__);
  uerResetError();
  return number;
}

// The tag as information, whose caption cannot be read: a write that needs
// it fails midway.
class UnreadableCaption final : public IAssetInformation {
 public:
  // Keeps the real information as a bare pointer without taking a reference, so that object has to
  // outlive this one.
  explicit UnreadableCaption(IAssetInformation* real) : m_real(real) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    // Code that asks this object again for IAssetInformation gets the wrapper back, and with it
    // the failing caption. Requests for other interfaces, such as the categories, are answered by
    // the real tag itself.
    if (!(iid == IID_IUnknown) && !(iid == IID_IAssetInformation)) return m_real->QueryInterface(iid, out);
    *out = static_cast<IAssetInformation*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  // Counts but does not delete at 0: the object lives on a test's stack.
  u32 Release() override { return --m_count; }
  tResultCode getFieldStringValue(_GUID f, unsigned short** v) override {
    // The one getter that differs from the real tag, and for one field alone. Other strings still
    // read normally, so a write gets as far as the caption before it fails.
    return f == kBridgeTestCaption ? kcomFailure : m_real->getFieldStringValue(f, v);
  }

// The parameter and argument lists are passed with their parentheses, so that the commas inside
// them do not split them into further macro arguments.
#define UNREADABLE_FORWARD(name, params, args) \
  tResultCode name params override { return m_real->name args; }
  UNREADABLE_FORWARD(canSetFieldValue, (_GUID f, int* v), (f, v))
  UNREADABLE_FORWARD(isFieldValueSet, (_GUID f, int* v), (f, v))
  UNREADABLE_FORWARD(clearField, (_GUID f), (f))
  UNREADABLE_FORWARD(setFieldBooleanValue, (_GUID f, int v), (f, v))
  UNREADABLE_FORWARD(setFieldIntegerValue, (_GUID f, int v), (f, v))
  UNREADABLE_FORWARD(setFieldEnumValue, (_GUID f, int v), (f, v))
  UNREADABLE_FORWARD(setFieldRealValue, (_GUID f, double v), (f, v))
  UNREADABLE_FORWARD(setFieldDateValue, (_GUID f, unsigned v), (f, v))
  UNREADABLE_FORWARD(setFieldStringValue, (_GUID f, unsigned short* v), (f, v))
  UNREADABLE_FORWARD(setFieldBinaryValue, (_GUID f, void* d, int n), (f, d, n))
  UNREADABLE_FORWARD(setFieldPixmapValue, (_GUID f, IPixmap* v), (f, v))
  UNREADABLE_FORWARD(getFieldBooleanValue, (_GUID f, int* v), (f, v))
  UNREADABLE_FORWARD(getFieldIntegerValue, (_GUID f, int* v), (f, v))
  UNREADABLE_FORWARD(getFieldEnumValue, (_GUID f, int* v), (f, v))
  UNREADABLE_FORWARD(getFieldRealValue, (_GUID f, double* v), (f, v))
  UNREADABLE_FORWARD(getFieldDateValue, (_GUID f, unsigned* v), (f, v))
  UNREADABLE_FORWARD(getFieldBinaryValueSize, (_GUID f, int* v), (f, v))
  UNREADABLE_FORWARD(getFieldBinaryValue, (_GUID f, void* d, int n, int* w), (f, d, n, w))
  UNREADABLE_FORWARD(getFieldPixmapValue, (_GUID f, IPixmap** v), (f, v))
#undef UNREADABLE_FORWARD

 private:
  IAssetInformation* const m_real;
  // Starts at 1 for the test that holds the object on its stack.
  u32 m_count = 1;
};

// Runs the shared bridge fixture with this bridge's class ID, its module number for errors and the
// ID of its write option, which m_options.setWriteOption changes inside a test.
class TagMetaBridgeTest : public MetadataBridgeTest {
 protected:
  TagMetaBridgeTest() : MetadataBridgeTest(CLSID_TagMetaBridge, TAG_META_BRIDGE_MODULE, kWriteOption) {}

  // The name of the side-car getExternalMetadata finds for `asset`, or
  // "<none>".
  std::string foundSideCar(IAssetAccess* asset) {
    CInterfacePtr<IAssetAccess> sideCar;
    // The 0 asks for a look-up without creating anything. A failed look-up leaves an error
    // pending, which is cleared here so that a later check in the test does not take it for its
    // own.
    if (m_external->getExternalMetadata(asset, 0, &sideCar) != kcomSuccess || !sideCar) {
      uerResetError();
      return "<none>";
    }
    unsigned short* name = nullptr;
    EXPECT_EQ(kcomSuccess, sideCar->getNameInContainer(&name));
    const std::string text = CXString(name).getUTF8String();
    // The name belongs to the caller. It can be freed here because `text` already holds a UTF-8
    // copy.
    uStringDispose(name);
    return text;
  }
};

// ---- The component frame

TEST_F(TagMetaBridgeTest, AnswersItsFiveInterfacesAndRefusesTheStoreOperations) {
  withBridge([&] {
    // The five interfaces of the test's name and IUnknown are expected to be answered.
    // IAssetConvert, in the second list, is not.
    expectTheInterfaces({&IID_IPlugInModule, &IID_IAssetStore, &IID_IAssetMetadata, &IID_IAssetMetadata2,
                         &IID_IExternalMetadata, &IID_IUnknown},
                        {&IID_IAssetConvert});

    expectTheFrameRefusesTheStoreOperations(m_plugIn, m_store, kcomSuccess);
    CInterfacePtr<IAssetAccessCollection> assets;
    EXPECT_EQ(kcomFailure, m_store->convertToAssetAccessCollection(nullptr, &assets));
    EXPECT_EQ(507u, lastError());
    EXPECT_FALSE(assets);
  });
}

TEST_F(TagMetaBridgeTest, InitializeNeedsTheManagerAndOptions) {
  withBridge([&] {
    // The options object also serves as the host that is no manager: it is a valid IUnknown, so
    // the refusal has to come from asking it for the manager's interface and not from a null
    // check.
    TableOptions other(kWriteOption);
    const struct {
      const char* what;
      IUnknown* host;
      IOptions* options;
    } refused[] = {
        {"no options", m_manager, nullptr},
        {"no host", nullptr, &other},
        {"a host that is no manager", &other, &other},
    };
    for (const auto& c : refused) {
      EXPECT_EQ(kcomFailure, m_plugIn->initialize(c.host, c.options)) << c.what;
      uerResetError();
      // Still 1, the test's own reference: a refused call keeps no hold on the options it was
      // given.
      EXPECT_EQ(1u, other.references) << c.what;
    }
    // The bridge was already initialised with m_options when the body began. A refused initialize
    // gives those options up too, which leaves the test's own reference. The successful call below
    // takes one again, hence 2.
    EXPECT_EQ(1u, m_options.references) << "the first call's options were released";
    ASSERT_EQ(kcomSuccess, m_plugIn->initialize(m_manager, &m_options));
    EXPECT_EQ(2u, m_options.references);
  });
}

// ---- The side-car file

TEST_F(TagMetaBridgeTest, TheSideCarIsTheAssetsNameWithTagAppended) {
  withBridge([&] {
    // None of the side-cars exists yet, so option 1 is needed for the writes to create them.
    m_options.setWriteOption(1);
    // The ending is appended whatever the name looks like: x.tag gets x.tag.tag, and README, which
    // has no extension, gets README.tag.
    for (const char* name : {"photo.jpg", "a.b.c", "x.tag", "README"}) {
      const CInterfacePtr<IAssetAccess> file = asset(m_folder.writeFile(name, "data"));
      ASSERT_EQ(kcomSuccess, write(file, "Harbour")) << name << takeError();
      EXPECT_EQ(std::string(name) + ".tag", foundSideCar(file)) << name;
      EXPECT_TRUE(exists(m_folder.path(std::string(name) + ".tag"))) << name;
      EXPECT_EQ("Harbour", readBack(file)) << name;
    }
  });
}

TEST_F(TagMetaBridgeTest, TheFileIsExactlyThePackInStreamOrder) {
  withBridge([&] {
    m_options.setWriteOption(1);
    const CInterfacePtr<IAssetAccess> photo = asset(m_folder.writeFile("photo.jpg", "jpeg"));
    const CInterfacePtr<IAssetInformation> tag = newTag("Harbour");
    ASSERT_EQ(kcomSuccess,
              m_metadata->writeAssetInformation(catalog(), catalogLength(), kBridgeTestRecordID, tag, photo))
        << takeError();
    // The expected bytes come from the metadata pack code directly, with the same catalog, record
    // ID and tag as the bridge's write. A different value in either call would make the comparison
    // fail.
    CMetadataPackUtils utils;
    const CInterfacePtr<IPack> expected = newRecordPack();
    ASSERT_EQ(1, utils.writeVelmoraMetadata(expected, catalog(), catalogLength(), kBridgeTestRecordID, tag));
    const std::string file = contentOf(m_folder.path("photo.jpg.tag"));
    EXPECT_EQ(streamBytesOf(expected), file);
    // Checked apart from the comparison above, whose two sides both rely on the pack's own swap.
    // On a little-endian machine an unswapped type word would begin the file with "ocer".
    EXPECT_EQ(0, file.compare(0, 4, "reco")) << "the type word is big-endian";
  });
}

TEST_F(TagMetaBridgeTest, TheFormReadsAndWritesWholePacksInStreamOrder) {
  withBridge([&] {
    const CInterfacePtr<IPack> pack = newRecordPack();
    // Four different bytes make a wrong order visible: a value left unswapped would read as
    // 0x04030201.
    ASSERT_EQ(kcomSuccess, pack->putLong("CMet"_4cc, 0x01020304));
    MemoryStream stream;
    // The stream starts with other content, so a write that left a tail of it behind the pack
    // would fail the comparison below.
    stream.bytes = "left over from an earlier, longer content";
    ASSERT_EQ(1, tagWriteStream(pack, &stream));
    EXPECT_EQ(streamBytesOf(pack), stream.bytes);
    int value = 0;
    // Reading the value from the same pack shows that the destructor of CStreamOrderBytes has
    // turned it back after the write.
    ASSERT_EQ(kcomSuccess, pack->getLong("CMet"_4cc, &value)) << "the pack is back in host order";
    EXPECT_EQ(0x01020304, value);

    CInterfacePtr<IPack> read;
    ASSERT_EQ(1, tagReadPack(&stream, &read));
    ASSERT_EQ(kcomSuccess, read->getLong("CMet"_4cc, &value));
    EXPECT_EQ(0x01020304, value);

    // With size 0 tagReadPack skips fillPack and hands on the freshly made record pack. The count
    // is preset to 5, so the 0 must come from countItems.
    MemoryStream empty;
    ASSERT_EQ(1, tagReadPack(&empty, &read));
    unsigned count = 5;
    ASSERT_EQ(kcomSuccess, read->countItems(&count));
    EXPECT_EQ(0u, count);

    // A stream whose size does not fit in 32 bits, and bytes that are no
    // record pack in stream order.
    struct HugeStream : MemoryStream {
      // The bytes are a valid pack and only the reported size is wrong: 4294967296, one more than
      // UINT32_MAX. Cut to 32 bits it would become 0 and the stream would pass as an empty pack,
      // so the size has to be checked before the cast.
      int32 getSize(u64* size) override {
        *size = u64(1) << 32;
        return 0;
      }
    } huge;
    huge.bytes = stream.bytes;
    MemoryStream hostOrder;
    unsigned size = 0;
    // Copied without swap(1), so these are the same pack's bytes in host order. On a little-endian
    // machine inStreamOrder refuses them because upkDetect does not report the other order.
    ASSERT_EQ(kcomSuccess, pack->copyToBuffer(nullptr, &size));
    hostOrder.bytes.assign(size, '\0');
    ASSERT_EQ(kcomSuccess, pack->copyToBuffer(reinterpret_cast<unsigned char*>(hostOrder.bytes.data()), &size));
    MemoryStream truncated;
    // One byte short, so the length of the stream no longer is the length of the pack.
    truncated.bytes = stream.bytes.substr(0, stream.bytes.size() - 1);
    MemoryStream text;
    text.bytes = "plain text, no pack";
    // A list pack written in stream order is valid as a pack and passes the order check. It is
    // refused by the last test in fillPack, which wants the type "reco".
    CInterfacePtr<IPack> list;
    ASSERT_EQ(kcomSuccess, createListPackInstance(&list));
    ASSERT_EQ(kcomSuccess, list->appendString(CXString("three")));
    MemoryStream listPack;
    ASSERT_EQ(1, tagWriteStream(list, &listPack));
    // The cast gives the list a single element type. HugeStream* beside MemoryStream* would leave
    // the type of the braced list undeducible.
    for (MemoryStream* refused : {static_cast<MemoryStream*>(&huge), &hostOrder, &truncated, &text, &listPack}) {
      CInterfacePtr<IPack> none;
      EXPECT_EQ(0, tagReadPack(refused, &none));
      EXPECT_FALSE(none);
      uerResetError();
    }
  });
}

// ---- Recognition

TEST_F(TagMetaBridgeTest, TellsItsSideCarsByNameAndByAPackWithCatalogs) {
  withBridge([&] {
    m_options.setWriteOption(1);
    const CInterfacePtr<IAssetAccess> photo = asset(m_folder.writeFile("photo.jpg", "jpeg"));
    ASSERT_EQ(kcomSuccess, write(photo, "Harbour")) << takeError();
    const std::string sideCar = contentOf(m_folder.path("photo.jpg.tag"));
    // A proper record pack that holds no catalogs. As other.tag it has the right ending and
    // readable content and still is not taken for a side-car.
    const CInterfacePtr<IPack> withoutCatalogs = newRecordPack();
    ASSERT_EQ(kcomSuccess, withoutCatalogs->putLong("CRec"_4cc, 1));
    // The same good bytes under several names separate the two conditions: the ending matches in
    // any case, while photo.pack shows that content alone is not enough.
    m_folder.writeFile("notes.TAG", sideCar);
    m_folder.writeFile("mixed.Tag", sideCar);
    m_folder.writeFile("text.tag", "not a pack");
    m_folder.writeFile("other.tag", streamBytesOf(withoutCatalogs));
    m_folder.writeFile("photo.pack", sideCar);
    expectItsOwnFiles({{"photo.jpg.tag", 1},
                       {"notes.TAG", 1},
                       {"mixed.Tag", 1},
                       {"text.tag", 0},
                       {"other.tag", 0},
                       {"photo.pack", 0},
                       {"photo.jpg", 0}});
  });
}

TEST_F(TagMetaBridgeTest, GetExternalMetadataCreatesAnEmptySideCarOnlyWhenAsked) {
  withBridge([&] {
    // Option 2 forbids writing metadata, yet the call with 1 below creates the file. Here the
    // argument decides about creation, not the option.
    m_options.setWriteOption(2);
    const CInterfacePtr<IAssetAccess> photo = asset(m_folder.writeFile("photo.jpg", "jpeg"));
    CInterfacePtr<IAssetAccess> sideCar;
    EXPECT_EQ(kcomFailure, m_external->getExternalMetadata(photo, 0, &sideCar));
    EXPECT_NE(0u, lastError()) << "the look-up's error is left for the caller";
    EXPECT_FALSE(sideCar);
    EXPECT_FALSE(exists(m_folder.path("photo.jpg.tag")));

    ASSERT_EQ(kcomSuccess, m_external->getExternalMetadata(photo, 1, &sideCar)) << takeError();
    ASSERT_TRUE(sideCar);
    EXPECT_EQ("", contentOf(m_folder.path("photo.jpg.tag")));
    int is = 5;
    EXPECT_EQ(kcomSuccess, m_external->isExternalMetadata(sideCar, &is));
    // The empty file reads as a record pack without catalogs, which recognition turns down. The
    // look-up below finds it all the same, by its name.
    EXPECT_EQ(0, is) << "an empty side-car is not recognised yet";
    EXPECT_EQ("photo.jpg.tag", foundSideCar(photo));
    // Nothing since the successful creation has cleared the error state, so this shows that
    // neither recognition nor look-up left an error behind.
    EXPECT_EQ(0u, lastError());

    // Option 0 is enough now, because the empty side-car exists and the write only has to fill it.
    m_options.setWriteOption(0);
    ASSERT_EQ(kcomSuccess, write(photo, "Harbour")) << takeError();
    EXPECT_EQ(kcomSuccess, m_external->isExternalMetadata(sideCar, &is));
    EXPECT_EQ(1, is);
  });
}

// ---- Writing

TEST_F(TagMetaBridgeTest, TheWriteOptionDecidesWhatIsCreatedAndChanged) {
  // wholePack is handed to the shared check as this format's idea of a complete side-car, by which
  // an empty file does not count.
  withBridge([&] { expectTheWriteOptionDecidesWhatIsCreatedAndChanged(".tag", wholePack, std::nullopt); });
}

TEST_F(TagMetaBridgeTest, ANewSideCarTakesTheUmaskAndTheAssetsOwner) {
  withBridge([&] { expectANewSideCarTakesTheUmaskAndTheAssetsOwner(".tag"); });
}

TEST_F(TagMetaBridgeTest, AWriteThatFailsAfterCreatingTheSideCarLeavesNone) {
  withBridge([&] {
    m_options.setWriteOption(1);
    const CInterfacePtr<IAssetAccess> photo = asset(m_folder.writeFile("photo.jpg", "jpeg"));
    // Declared before the wrapper, which points to it without holding a reference.
    const CInterfacePtr<IAssetInformation> tag = newTag("Harbour");
    UnreadableCaption information(tag);
    EXPECT_EQ(kcomFailure,
              m_metadata->writeAssetInformation(catalog(), catalogLength(), kBridgeTestRecordID, &information, photo));
    uerResetError();
    EXPECT_FALSE(exists(m_folder.path("photo.jpg.tag")));
    // The whole folder is listed, so a temporary file left beside the asset would fail the test as
    // well as a leftover side-car.
    EXPECT_EQ((std::vector<std::string>{"photo.jpg"}), m_folder.names());
  });
}

// ---- Side-cars somebody else wrote

TEST_F(TagMetaBridgeTest, ADamagedSideCarReadsAsMissingAndIsNeverWrittenOver) {
  withBridge([&] {
    CInterfacePtr<IPack> list;
    ASSERT_EQ(kcomSuccess, createListPackInstance(&list));
    ASSERT_EQ(kcomSuccess, list->appendString(CXString("one")));
    // The length 8 is given because a string made from the bare literal would end at its first
    // zero byte and hold just "reco". The last content is a whole pack in stream order but a list,
    // so it fails by its type and not by damage.
    expectABrokenSideCarIsReadAsNothingAndNeverWrittenOver(
        ".tag", {"not a pack", std::string("reco\x00\x00\x00\x10", 8), std::string(3, '\xFF'), streamBytesOf(list)});
  });
}

// ---- Record references

TEST_F(TagMetaBridgeTest, RemovesARecordReferenceOnlyWhereThePackHoldsIt) {
  withBridge([&] {
    m_options.setWriteOption(1);
    const CInterfacePtr<IAssetAccess> photo = asset(m_folder.writeFile("photo.jpg", "jpeg"));
    ASSERT_EQ(kcomSuccess, write(photo, "Harbour")) << takeError();
    // A second record in the same side-car shows later that removing the first leaves its
    // neighbour in place.
    ASSERT_EQ(kcomSuccess, write(photo, "Quay", kBridgeTestRecordID + 1)) << takeError();
    const std::string sideCarPath = m_folder.path("photo.jpg.tag");
    const std::string before = contentOf(sideCarPath);
    // Equal bytes alone would not reveal a rewrite with the same content. The unchanged time shows
    // that the file was not written at all when record 99 is not in it.
    const auto modified = std::filesystem::last_write_time(sideCarPath);
    EXPECT_EQ(kcomSuccess, m_metadata2->removeRecordReference(catalog(), catalogLength(), 99, nullptr, photo));
    EXPECT_EQ(before, contentOf(sideCarPath));
    EXPECT_EQ(modified, std::filesystem::last_write_time(sideCarPath));

    m_options.setWriteOption(2);
    // Under option 2 the removal answers success although it changes nothing, so the result does
    // not tell a caller whether the reference is gone.
    EXPECT_EQ(kcomSuccess,
              m_metadata2->removeRecordReference(catalog(), catalogLength(), kBridgeTestRecordID, nullptr, photo));
    EXPECT_EQ(before, contentOf(sideCarPath));

    m_options.setWriteOption(0);
    // This removal goes through the manager, which forwards it to the bridge. The calls above went
    // to the bridge directly.
    EXPECT_EQ(kcomSuccess,
              m_manager->removeRecordReference(catalog(), catalogLength(), kBridgeTestRecordID, nullptr, photo))
        << takeError();
    CInterfacePtr<IPack> list;
    ASSERT_EQ(kcomSuccess, m_metadata2->getRecordReferences(photo, &list)) << takeError();
    unsigned count = 0;
    ASSERT_EQ(kcomSuccess, list->countItems(&count));
    ASSERT_EQ(1u, count);
    CInterfacePtr<IPack> entry;
    int id = 0;
    ASSERT_EQ(kcomSuccess, list->getIndPack(0, &entry));
    ASSERT_EQ(kcomSuccess, entry->getLong("RcID"_4cc, &id));
    // The remaining entry has to be the other record: a count of 1 would also fit if the wrong one
    // had been removed.
    EXPECT_EQ(kBridgeTestRecordID + 1, id);
    EXPECT_TRUE(wholePack(sideCarPath));
  });
}

// ---- Categories

TEST_F(TagMetaBridgeTest, CategoriesMapToNoFolderAndAreWrittenOnlyIntoAGivenOne) {
  withBridge([&] { expectCategoriesMapToNoFolderAndAreWrittenOnlyIntoAGivenOne(kCategorySideCar, "broken"); });
}

TEST_F(TagMetaBridgeTest, ACategorySideCarIsWrittenIntoTheGivenFolderWithoutAnOwnerChange) {
  withBridge([&] {
    m_options.setWriteOption(1);
    const CInterfacePtr<IAssetInformation> tag = newTag(nullptr);
    CInterfacePtr<ICategoryInformation> categories;
    // The categories are another interface of the tag object itself.
    query(tag, IID_ICategoryInformation, categories);
    const CInterfacePtr<IAssetAccess> folder = asset(m_folder.root());
    ASSERT_EQ(kcomSuccess, m_metadata2->writeCategoryInformationTo(catalog(), catalogLength(), 3, categories, folder))
        << takeError();
    const std::string path = m_folder.path(kCategorySideCar);
    // One blank, the 15 letters of VelmoraMetadata and the 4 characters of .tag make 20. The
    // leading blank is easily lost in an edit.
    EXPECT_EQ(20u, std::string(kCategorySideCar).size());
    EXPECT_TRUE(wholePack(path));
    struct stat status;
    ASSERT_EQ(0, stat(path.c_str(), &status));
    // The mask 07777 drops the file type from st_mode and keeps the permission bits. With a umask
    // of 022 the expected mode is 0644.
    EXPECT_EQ(mode_t(0666) & ~currentUmask(), status.st_mode & 07777);
    EXPECT_EQ(getuid(), status.st_uid);
  });
}

// ---- A write killed midway

TEST_F(TagMetaBridgeTest, AKilledWriteLeavesTheOldOrTheNewPack) {
  withBridge([&] { expectAKilledWriteLeavesTheOldOrTheNewPack("photo.jpg.tag", wholePack); });
}

}  // namespace
