// Asset references over the set "Photos" of the test asset world, whose
// manager double serves three reference stores (AssetReferenceDoubles.h):
// the pack form and its bytes, the reader's treatment of incomplete and
// foreign records, display strings, parts and identity. Each case starts
// the library in a child process.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CAssetReference.h"
#include "CVelmora.h"
#include "ChildProcess.h"
#include "TestStrings.h"
#include "assetrefs/AssetReferenceDoubles.h"
#include "items/AssetTestSupport.h"

namespace {

// The first three stores have traits in ReferenceWorld, but only the typed and bundle ones are
// registered there under their IDs; the embedded store is reached solely through the bundle
// store's traits. kMissingStoreID is never registered, so a record naming it stands for a store
// the set lacks. kPictureType is the asset type the typed store reports.
constexpr _GUID kTypedStoreID = {0x3F1A2B4C, 0x5D6E, 0x4F70, {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8}};
constexpr _GUID kBundleStoreID = {0x4A2B3C5D, 0x6E7F, 0x4081, {0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0x09}};
constexpr _GUID kEmbeddedStoreID = {0x5B3C4D6E, 0x7F80, 0x4192, {0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0x09, 0x1A}};
constexpr _GUID kMissingStoreID = {0x6C4D5E7F, 0x8091, 0x42A3, {0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0x09, 0x1A, 0x2B}};
constexpr _GUID kPictureType = {0x7D5E6F80, 0x91A2, 0x43B4, {0xC5, 0xD6, 0xE7, 0xF8, 0x09, 0x1A, 0x2B, 0x3C}};

// Keys of the items in one pack record: the level number, the store's GUID, the store's own bytes
// and, where the store has one, the asset type.
constexpr u32 kLevel = "Levl"_4cc;
constexpr u32 kStore = "ClID"_4cc;
constexpr u32 kData = "Data"_4cc;
constexpr u32 kType = "ATyp"_4cc;

// Reading also clears the error, so the next call reports only what failed since. Streamed into an
// EXPECT or ASSERT it runs only when that check fails, and an error behind a passing check stays
// set.
unsigned takeError() {
  unsigned number = 0;
  uerGetError(&number);
  uerResetError();
  return number;
}

// One record of a pack form; a negative level or a null store leaves the
// item out, as does a null `data`.
CInterfacePtr<IPack> record(int level, const _GUID* store, const char* data) {
  CInterfacePtr<IPack> made = newRec();
  // Level 0 is written like any other; only a negative number yields a record without the item.
  if (level >= 0) made->putLong(kLevel, level);
  if (store) made->putGUID(kStore, *store);
  // strlen leaves out the terminating zero, so "page 3" is stored as exactly six bytes. Data that
  // holds zero bytes can't pass through here; the caller has to add it to the record itself.
  if (data) made->putByteArray(kData, reinterpret_cast<unsigned char*>(const_cast<char*>(data)), strlen(data));
  return made;
}

// The asset world with three stores registered under the IDs that the records name. The modules
// are members registered by address, and the constructor body runs once they are all built. Tests
// may change a module's `traits` later to alter how the store answers.
struct ReferenceWorld : AssetWorld {
  ReferenceWorld() {
    managers.manager.modules.add(CLSID_PosixFileStore, &files);
    managers.manager.modules.add(kTypedStoreID, &typed);
    managers.manager.modules.add(kBundleStoreID, &bundles);
  }

  // A reference of the set read from `records` (none: empty); `read`
  // tells whether the read succeeded.
  CInterfacePtr<CAssetReference> read(const std::vector<CInterfacePtr<IPack>>& records, int* read = nullptr) {
    // The object starts from an empty byte array and is filled by initializeFromPack, so the
    // outcome of the pack read can be told apart from that of the creation. The reference is
    // returned even after a failed read, because tests look at the levels it kept.
    CInterfacePtr<CAssetReference> made;
    EXPECT_EQ(1, CAssetReference::newObject(session, nullptr, CStdArray<unsigned char>(), CXString("Photos"), &made));
    CInterfacePtr<IPack> list = newList();
    for (IPack* each : records) list->appendPack(each);
    // The result isn't checked here, since failing reads are among the cases. An error set by the
    // read stays pending for the caller to take or reset.
    const int done = made->initializeFromPack(list);
    if (read) *read = done;
    return made;
  }
  // Here newObject itself parses the bytes, whereas `read` goes through initializeFromPack.
  CInterfacePtr<CAssetReference> fromBytes(const CStdArray<unsigned char>& bytes) {
    CInterfacePtr<CAssetReference> made;
    EXPECT_EQ(1, CAssetReference::newObject(session, nullptr, bytes, CXString("Photos"), &made));
    return made;
  }

  // The archive in the file system and the typed store, the native part
  // written last, and a page in it in the bundle store.
  std::vector<CInterfacePtr<IPack>> twoLevels() {
    // The file system's record comes second on purpose: a result with "Files" ahead of "Typed"
    // then proves that the reference ordered the parts, not that it kept the input order.
    return {record(0, &kTypedStoreID, "archive.zip"), record(0, &CLSID_PosixFileStore, "archive.zip"),
            record(1, &kBundleStoreID, "page 3")};
  }

  // Not registered with the manager. The bundle store's traits point at this member, so it has to
  // live as long as `bundles`.
  tRefStoreTraits embeddedTraits{"Embedded", kEmbeddedStoreID, false, {}, nullptr, ""};
  RefStoreModule files{&store, {"Files", CLSID_PosixFileStore, false, {}, nullptr, ""}};
  RefStoreModule typed{&store, {"Typed", kTypedStoreID, true, kPictureType, nullptr, ""}};
  RefStoreModule bundles{&store, {"Bundles", kBundleStoreID, false, {}, &embeddedTraits, ""}};
};

void inReferenceWorld(const std::function<void(ReferenceWorld&)>& body) {
  // The world is built inside the child, so library state set up by one case can't reach the next.
  inChildProcess([&] {
    ReferenceWorld world;
    body(world);
  });
}

// Each level as "<level>| <label>: <bytes>; ...", from the parts.
std::vector<std::string> levelsOf(CAssetReference* reference) {
  unsigned levels = 0, parts = 0;
  reference->countLevels(&levels);
  reference->countParts(&parts);
  // Parts are numbered across all levels, so each one is filed under the level it reports. A level
  // without parts keeps its empty string: two levels whose second is empty give {"Typed:a;", ""}.
  // Embedded parts don't show up, as the index walk doesn't reach them.
  std::vector<std::string> described(levels);
  for (unsigned index = 0; index < parts; ++index) {
    CInterfacePtr<CAssetReferencePart> part;
    unsigned level = 0;
    CXString name, location;
    EXPECT_EQ(1, reference->getPart(index, &part));
    part->getLevel(&level);
    part->getName(&name);
    part->getDisplayString(&location);
    // Keeps the write below inside the vector, and hands back a text that no expected list
    // matches, so the comparing test fails with the reason.
    if (level >= levels) return {"part of level " + std::to_string(level) + " beyond the levels"};
    described[level] += utf8Of(name) + ":" + utf8Of(location) + ";";
  }
  return described;
}

// Each record of a pack form as "<level> <keys...>".
std::vector<std::string> recordsOf(IPack* list) {
  std::vector<std::string> described;
  unsigned count = 0;
  list->countItems(&count);
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> each;
    // A record without a level item is described as "-1", which sets it apart from one that states
    // level 0.
    int level = -1;
    list->getIndPack(index, &each);
    each->getLong(kLevel, &level);
    std::string text = std::to_string(level);
    for (const std::string& key : keyNamesOf(each)) text += " " + key;
    described.push_back(text);
  }
  return described;
}

TEST(AssetReference, ThePackFormWritesTheLevelsInOrderWithTheTypeOnlyWhereKnown) {
  // NULL_GUID isn't all zeros here: byte 12, the fifth byte of Data4, is 0xC0. A zeroed _GUID
  // therefore doesn't compare equal to it, which matters wherever "no type" is tested.
  const unsigned char* const null = reinterpret_cast<const unsigned char*>(&NULL_GUID);
  for (unsigned index = 0; index < 16; ++index) EXPECT_EQ(index == 12 ? 0xC0 : 0, null[index]) << index;
  inReferenceWorld([](ReferenceWorld& world) {
    CInterfacePtr<CAssetReference> reference = world.read(world.twoLevels());
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(1, reference->getAsPack(&pack));
    // The records went in as typed, native, bundle and come out as native, typed, bundle.
    EXPECT_EQ((std::vector<std::string>{"0 Levl ClID Data", "0 Levl ClID Data ATyp", "1 Levl ClID Data"}),
              recordsOf(pack))
        << "the native part first, the type of the typed store only";
    CInterfacePtr<IPack> typedRecord;
    _GUID type = {};
    pack->getIndPack(1, &typedRecord);
    typedRecord->getGUID(kType, &type);
    EXPECT_TRUE(type == kPictureType);

    // The type is changed on the store after the reference was read, and the next pack already
    // lacks it. So the type is asked of the store when the pack is made, not remembered from the
    // read.
    world.typed.traits.assetType = NULL_GUID;
    pack = nullptr;
    ASSERT_EQ(1, reference->getAsPack(&pack));
    EXPECT_EQ((std::vector<std::string>{"0 Levl ClID Data", "0 Levl ClID Data", "1 Levl ClID Data"}), recordsOf(pack))
        << "no type is not written";
  });
}

TEST(AssetReference, TheBinaryValueReadsBackToTheSameLevelsAndNoBytesToNoLevels) {
  inReferenceWorld([](ReferenceWorld& world) {
    CInterfacePtr<CAssetReference> written = world.read(world.twoLevels());
    CStdArray<unsigned char> bytes, again;
    ASSERT_EQ(1, written->getCoreValue(&bytes));
    // Two objects from the same bytes: the first is checked for its content, the second serves to
    // show that equal content doesn't make references equal.
    CInterfacePtr<CAssetReference> first = world.fromBytes(bytes), second = world.fromBytes(bytes);
    const std::vector<std::string> expected = {"Files:archive.zip;Typed:archive.zip;", "Bundles:page 3;"};
    EXPECT_EQ(expected, levelsOf(first));
    ASSERT_EQ(1, first->getCoreValue(&again));
    // Built with explicit counts, so the comparison covers zero bytes and the length too.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.elements), bytes.count),
              std::string(reinterpret_cast<char*>(again.elements), again.count));
    // The text comes back through an out parameter, so a lambda called on the spot turns it into a
    // value. Inside it only EXPECT will do, because ASSERT returns without a value.
    EXPECT_EQ("Files: archive.zip, Typed: archive.zip, Bundles: page 3", utf8Of([&] {
                CXString text;
                EXPECT_EQ(1, first->getDisplayString(&text));
                return text;
              }()));

    EXPECT_EQ(0, first->equals(second)) << "references are equal only to themselves";
    EXPECT_EQ(1, first->equals(first));
    // The hash is made from the low 32 bits of the object's address and wraps modulo 2^32: an
    // address ending in 0x00000100 gives 17 * 256 + 13 = 4365. It is stable for the object's
    // lifetime but differs between two references of the same content.
    EXPECT_EQ(17u * u32(reinterpret_cast<uintptr_t>(static_cast<CAssetReference*>(first))) + 13u, first->hashCode());
    // A display string can't be turned back into a reference: the call reports 0 and leaves the
    // levels untouched.
    EXPECT_EQ(0, first->setFromDisplayString(CXString("Files: other.zip")));
    EXPECT_EQ(expected, levelsOf(first));

    CInterfacePtr<CAssetReference> empty = world.fromBytes(CStdArray<unsigned char>());
    // Each output starts with a value the empty reference must not give (1, "stale", 1), so the
    // checks prove that the calls wrote their results.
    int has = 1;
    CInterfacePtr<IPack> pack;
    CXString text("stale");
    unsigned records = 1;
    EXPECT_EQ(1, empty->hasValue(&has));
    EXPECT_EQ(0, has);
    ASSERT_EQ(1, empty->getAsPack(&pack));
    pack->countItems(&records);
    EXPECT_EQ(0u, records);
    EXPECT_EQ(1, empty->getDisplayString(&text));
    EXPECT_TRUE(text.isEmpty());
  });
}

TEST(AssetReference, TheReaderKeepsWhatItReadAndDropsStoresTheSetLacks) {
  struct tCase {
    const char* what;
    std::vector<CInterfacePtr<IPack>> records;
    int succeeds;
    unsigned error;
    std::vector<std::string> levels;
  };
  inReferenceWorld([](ReferenceWorld& world) {
    // The reader takes levels 0, 1, 2 and so on, and ends at the first number no record carries.
    // Levels {0, 2} thus yield level 0 alone, while {0, 1, 2} with a missing store at 1 yields
    // three levels, the middle one empty. The missing store's record has no data either and still
    // doesn't fail, unlike the same gap in a record of an installed store.
    const tCase cases[] = {
        {"a record without a level is of level 0",
         {record(-1, &kTypedStoreID, "a"), record(1, &kBundleStoreID, "b")},
         1,
         0,
         {"Typed:a;", "Bundles:b;"}},
        {"a record without a store fails the read after the levels before it",
         {record(0, &kTypedStoreID, "a"), record(1, nullptr, "b")},
         0,
         0,
         {"Typed:a;"}},
        {"a record of an installed store without data fails",
         {record(0, &kTypedStoreID, "a"), record(1, &kBundleStoreID, nullptr)},
         0,
         0,
         {"Typed:a;"}},
        {"a missing store's record is dropped, its level stays empty",
         {record(0, &kTypedStoreID, "a"), record(1, &kMissingStoreID, nullptr), record(2, &kBundleStoreID, "c")},
         1,
         0,
         {"Typed:a;", "", "Bundles:c;"}},
        {"levels past a missing number are not read",
         {record(0, &kTypedStoreID, "a"), record(2, &kBundleStoreID, "c")},
         1,
         0,
         {"Typed:a;"}},
        {"the native part comes first in its level",
         {record(0, &kTypedStoreID, "a"), record(0, &kBundleStoreID, "b"), record(0, &CLSID_PosixFileStore, "a")},
         1,
         0,
         {"Files:a;Typed:a;Bundles:b;"}},
    };
    for (const tCase& each : cases) {
      int read = -1;
      CInterfacePtr<CAssetReference> reference = world.read(each.records, &read);
      EXPECT_EQ(each.succeeds, read) << each.what;
      EXPECT_EQ(each.levels, levelsOf(reference)) << each.what;
      // A failed read may leave an error set; clearing it keeps the cases independent of each
      // other.
      uerResetError();
    }
  });
}

TEST(AssetReference, TheXMLFormReadsBackToTheSameText) {
  inReferenceWorld([](ReferenceWorld& world) {
    CXString xml;
    ASSERT_EQ(1, world.read(world.twoLevels())->getAsXML(&xml));
    const std::string text = utf8Of(xml);
    // The declaration names UTF-16 because that is how the string is held, and it ends in a
    // carriage return. The check after it shows that no byte order mark stands in front.
    EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r")) << text;
    EXPECT_NE(0xFEFF, xml.charAt(0));
    // The fragments are looked for one by one, in no set order. Binary data is written as hex
    // digits, so "page 3" becomes 70 61 67 65 20 33, and GUIDs are written in braces with hyphens.
    for (const char* expected :
         {"<!DOCTYPE ASSET_REFERENCE>", "<ns:ASSET_REFERENCE xmlns:ns=\"http://www.velmora.org/ns/AssetReference/1.0\"",
          "xmlns:ns1=\"http://www.velmora.org/XML/ns/Package/1.0\"", "<ns1:list>", "<ns1:record>",
          "<ns1:int32 ns1:key=\"Levl\">1<", "<ns1:guid ns1:key=\"ClID\">", "<ns1:binary ns1:key=\"Data\">706167652033<",
          "<ns1:guid ns1:key=\"ATyp\">{7D5E6F80-91A2-43B4-C5D6-E7F8091A2B3C}<"})
      EXPECT_NE(std::string::npos, text.find(expected)) << expected << " in " << text;

    CInterfacePtr<CAssetReference> read;
    CXString again;
    ASSERT_EQ(1, CAssetReference::newObject(world.session, xml, CXString("Photos"), &read)) << takeError();
    EXPECT_EQ((std::vector<std::string>{"Files:archive.zip;Typed:archive.zip;", "Bundles:page 3;"}), levelsOf(read));
    ASSERT_EQ(1, read->getAsXML(&again));
    EXPECT_EQ(text, utf8Of(again));

    // Everything up to and including the old "?>" is cut off and a declaration naming UTF-8 put in
    // its place, while the string itself is still UTF-16.
    const std::string declared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + text.substr(text.find("?>") + 2);
    read = nullptr;
    EXPECT_EQ(1, CAssetReference::newObject(world.session, CXString(declared.c_str()), CXString("Photos"), &read))
        << takeError();
    EXPECT_EQ(2u, levelsOf(read).size()) << "the text is read as the UTF-16 it is held in";

    // Cleared first, so that the null check at the end shows the failed creation handed out no
    // object.
    read = nullptr;
    EXPECT_EQ(0,
              CAssetReference::newObject(world.session, CXString("<?xml version=\"1.0\""), CXString("Photos"), &read));
    EXPECT_EQ(1003u, takeError());
    EXPECT_EQ(nullptr, static_cast<CAssetReference*>(read));
  });
}

// A fuzz input: a store's bytes that read as a pack holding a text with
// U+0000, which no XML document may hold. The reference has no XML form
// then (error 505); its own bytes still read back.
TEST(AssetReference, StoreBytesHoldingATextNoXMLMayHoldLeaveNoXMLForm) {
  inReferenceWorld([](ReferenceWorld& world) {
    CInterfacePtr<IPack> held = newRec();
    // The length 3 is passed along with the units, since a terminated string would end at the zero
    // after 'h'.
    const unsigned short units[] = {'h', 0, 'o'};
    CXString text;
    text.setUChars(units, 3, 0);
    ASSERT_EQ(kcomSuccess, held->putString("v$Sr"_4cc, text));
    unsigned size = 0;
    const unsigned char* bytes = nullptr;
    ASSERT_EQ(kcomSuccess, held->getSize(&size));
    ASSERT_EQ(kcomSuccess, held->getPtr(&bytes));
    // The bytes belong to the pack and are only borrowed between getPtr and releasePtr, so they
    // are copied before the release.
    std::vector<unsigned char> data(bytes, bytes + size);
    held->releasePtr();
    // The record is made without data and the bytes added with their size, because `record`
    // measures with strlen and would cut them at the first zero.
    CInterfacePtr<IPack> part = record(0, &kTypedStoreID, nullptr);
    ASSERT_EQ(kcomSuccess, part->putByteArray(kData, data.data(), unsigned(data.size())));
    const CInterfacePtr<CAssetReference> reference = world.read({part});
    CXString xml;
    EXPECT_EQ(0, reference->getAsXML(&xml));
    EXPECT_EQ(505u, takeError());
    CStdArray<unsigned char> written;
    ASSERT_EQ(1, reference->getCoreValue(&written));
    // The binary form carries the store's bytes as they are, so it works where the XML form fails.
    EXPECT_EQ(levelsOf(reference), levelsOf(world.fromBytes(written)));
  });
}

TEST(AssetReference, PartsAreFoundByIndexAndStoreAndCarryTheStoresBytes) {
  inReferenceWorld([](ReferenceWorld& world) {
    CInterfacePtr<CAssetReference> reference = world.read(world.twoLevels());
    CInterfacePtr<CAssetReferencePart> part;
    unsigned parts = 0;
    reference->countParts(&parts);
    // Indexes run from 0 to parts - 1, so the count itself is the first one refused. An unknown
    // store gives the same error 219.
    EXPECT_EQ(0, reference->getPart(parts, &part));
    EXPECT_EQ(219u, takeError());
    EXPECT_EQ(0, reference->getPart(kMissingStoreID, &part));
    EXPECT_EQ(219u, takeError());

    ASSERT_EQ(1, reference->getPart(kBundleStoreID, &part));
    unsigned level = 0;
    part->getLevel(&level);
    EXPECT_EQ(1u, level);
    part = nullptr;
    ASSERT_EQ(1, reference->getPart(kEmbeddedStoreID, &part)) << "embedded in the bundle store's part";
    CXString name, location;
    part->getName(&name);
    part->getDisplayString(&location);
    part->getLevel(&level);
    // The embedded part reports the level of the part that holds it, here 1, and its location is
    // built from that part's "page 3".
    EXPECT_EQ("Embedded inside page 3 1", utf8Of(name) + " " + utf8Of(location) + " " + std::to_string(level));
    CInterfacePtr<CAssetReference> owner;
    ASSERT_EQ(1, part->getParent(&owner));
    EXPECT_EQ(static_cast<CAssetReference*>(reference), static_cast<CAssetReference*>(owner));

    part = nullptr;
    ASSERT_EQ(1, reference->getPart(kTypedStoreID, &part));
    void* data = nullptr;
    unsigned size = 0;
    ASSERT_EQ(1, part->getData(&data, &size));
    // getData hands the caller a block of its own, to be freed with VelmoraFree. The bytes have no
    // terminator, so the size must go into the string.
    EXPECT_EQ("archive.zip", std::string(static_cast<char*>(data), size));
    CVelmora::VelmoraFree(data);
    // The part is the reference's own, not a copy: its new bytes show up in the reference at once,
    // while the file system's part in the same level keeps its name.
    ASSERT_EQ(1, part->setBinaryData("photos.zip", 10));
    EXPECT_EQ((std::vector<std::string>{"Files:archive.zip;Typed:photos.zip;", "Bundles:page 3;"}),
              levelsOf(reference));
  });
}

TEST(AssetReference, ADisplayStringEndsAtThePartWhoseTextsFail) {
  inReferenceWorld([](ReferenceWorld& world) {
    // Makes the typed store fail for exactly the bytes its part holds. The order is Files, Typed,
    // Bundles, so one part is already in the text and the last is never reached.
    world.typed.traits.failingTexts = "archive.zip";
    CInterfacePtr<CAssetReference> reference = world.read(world.twoLevels());
    CXString text;
    // The call fails and still fills `text`, so a caller can't take a text that isn't empty as a
    // sign of success.
    EXPECT_EQ(0, reference->getDisplayString(&text));
    EXPECT_EQ("Files: archive.zip", utf8Of(text));
  });
}

TEST(AssetReference, AfterResetTheOperationsThatNeedTheSessionFailWith54) {
  inReferenceWorld([](ReferenceWorld& world) {
    CInterfacePtr<CAssetReference> reference = world.read(world.twoLevels());
    reference->reset();
    CInterfacePtr<IPack> pack;
    CXString text;
    CStdArray<unsigned char> bytes;
    const std::vector<std::function<int()>> operations = {
        [&] { return reference->getAsPack(&pack); },
        [&] { return reference->getCoreValue(&bytes); },
        [&] { return reference->getDisplayString(&text); },
        [&] { return reference->initializeFromPack(newList()); },
    };
    for (const auto& operation : operations) {
      EXPECT_EQ(0, operation());
      EXPECT_EQ(54u, takeError());
    }
    // Counting needs no session: it still answers, and the starting value 1 shows that the 0 was
    // written by the call.
    unsigned levels = 1;
    reference->countLevels(&levels);
    EXPECT_EQ(0u, levels);
  });
}

TEST(AssetReference, ReHostingPutsTheInnerLevelsBelowTheNewHostsLevels) {
  inReferenceWorld([](ReferenceWorld& world) {
    // A reference of one typed part per level, named by the letters.
    auto levels = [&](const std::string& names) {
      std::vector<CInterfacePtr<IPack>> records;
      for (size_t level = 0; level < names.size(); ++level)
        records.push_back(record(int(level), &kTypedStoreID, names.substr(level, 1).c_str()));
      return world.read(records);
    };
    auto described = [](const std::string& names) {
      std::vector<std::string> expected;
      for (char name : names) expected.push_back(std::string("Typed:") + name + ";");
      return expected;
    };
    struct tCase {
      const char* what;
      const char* own;
      const char* oldHost;  // null: the innermost level moves
      const char* newHost;
      const char* expected;
    };
    // The result is the new host's levels followed by the reference's own levels from the old
    // host's depth on. For "abcd" with old host "abc" the depth is 3, so only d stays; below the
    // one level of "x" it moves from level 3 to level 1, giving "xd". Without an old host only the
    // innermost level is kept.
    const tCase cases[] = {
        {"the innermost level goes below the new host's", "abc", nullptr, "xy", "xyc"},
        {"levels below a deeper old host move up", "abcd", "abc", "x", "xd"},
        {"hosts of equal depth keep the level numbers", "abc", "ab", "xy", "xyc"},
    };
    for (const tCase& each : cases) {
      CInterfacePtr<CAssetReference> own = levels(each.own), newHost = levels(each.newHost);
      const int done = each.oldHost ? own->replaceHostAssetReference(levels(each.oldHost), newHost)
                                    : own->replaceHostAssetReferenceParts(newHost);
      EXPECT_EQ(1, done) << each.what << ": " << takeError();
      EXPECT_EQ(described(each.expected), levelsOf(own)) << each.what;
      // The host's parts must not be moved out of it, as the caller may use the same host again.
      EXPECT_EQ(described(each.newHost), levelsOf(newHost)) << each.what << ": the host stays as it was";
    }
  });
}

TEST(AssetReference, APartHeldByACallerOutlivesItsReferenceAndLetsItGo) {
  inReferenceWorld([](ReferenceWorld& world) {
    CInterfacePtr<CAssetReferencePart> part;
    {
      // The end of this scope drops the test's own hold on the reference; from there on only
      // `part` keeps the object alive.
      CInterfacePtr<CAssetReference> reference = world.read(world.twoLevels());
      ASSERT_EQ(1, reference->getPart(kBundleStoreID, &part));
    }
    CXString location;
    EXPECT_EQ(1, part->getDisplayString(&location));
    EXPECT_EQ("page 3", utf8Of(location));
    CInterfacePtr<CAssetReference> owner;
    EXPECT_EQ(1, part->getParent(&owner)) << "the owner lives while a part holds it";
    unsigned levels = 1;
    owner->countLevels(&levels);
    EXPECT_EQ(0u, levels) << "its last holder gone, the reference let go of its levels";
  });
}

// Every thread leaves the same two levels behind: the re-hosting thread's
// host is the reference's own outer level.
TEST(AssetReference, OneReferenceIsReadWrittenAndReHostedFromThreeThreads) {
  inReferenceWorld([](ReferenceWorld& world) {
    CInterfacePtr<CAssetReference> reference = world.read(world.twoLevels());
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(1, reference->getAsPack(&pack));
    std::vector<CInterfacePtr<IPack>> outer = world.twoLevels();
    // Takes the bundle record off, leaving the typed and native parts of level 0 as the host.
    // Re-hosting puts the innermost level, "page 3", below that one level, which is where it was.
    // So the final check holds however the threads interleave.
    outer.pop_back();
    CInterfacePtr<CAssetReference> host = world.read(outer);
    // Each thread counts in its own element, so the counters need no lock; they are read only
    // after the joins.
    std::vector<int> failures(3, 0);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 3; ++thread)
      threads.emplace_back([&, thread] {
        for (int round = 0; round < 50; ++round) {
          CStdArray<unsigned char> written;
          CXString text;
          // Thread 0 replaces the content from the pack, thread 1 produces the binary value and
          // the display string, and thread 2 re-hosts. `thread` is captured by value, since the
          // loop variable goes on changing while the threads run.
          const int done = thread == 0   ? reference->initializeFromPack(pack)
                           : thread == 1 ? reference->getCoreValue(&written) && reference->getDisplayString(&text)
                                         : reference->replaceHostAssetReferenceParts(host);
          if (!done) ++failures[thread];
        }
      });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ((std::vector<int>{0, 0, 0}), failures);
    EXPECT_EQ((std::vector<std::string>{"Files:archive.zip;Typed:archive.zip;", "Bundles:page 3;"}),
              levelsOf(reference));
  });
}

}  // namespace
