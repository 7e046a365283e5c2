// Metadata packs (CMetadataPackUtils.h) over the real cataloger asset tag
// of a new local catalog with a field of each type 0 to 9, a string
// enumeration of three values and a category tree made through the tag:
// catalog entries kept per catalog reference, record and category entries
// written, read back, removed and listed, and the value of every type with
// its display text. The tag takes byte arrays into binary fields only, and
// a catalog keeps no table fields of its own: picture, audio and table
// entries are written and read by the type given at the entry level. Each
// pack that is compared has been through its XML form first
// (saveToDOMNode, then xmlDataStreamToPack), as the XML side-car bridge
// stores it. Field supports of the tests' own stand only where a case
// needs a query that the catalog always answers.
//
// Built into VelmoraComponentsTests, whose library session and local
// catalogs the tag needs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CMetadataPackUtils.h"
#include "CPackUtils.h"
#include "CStdArray.h"
#include "CStringUtils.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetInformation.h"
#include "IAssetMetadata.h"
#include "ICategoryInformation.h"
#include "ICategoryList.h"
#include "IDOMDocument.h"
#include "IDataStream.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "ModuleIdentity.h"
#include "TestErrors.h"
#include "assetstoremgr/AssetStoreMgrTestSupport.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "support/ItemText.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "upkPack.h"
#include "xmlPackXML.h"
#include "xmlRead.h"
#include "xmlWrite.h"

namespace {

// {5C3A9E21-7B44-4D0E-8F61-2A9C0B7D4E00} and following: the catalog's own
// fields, one of each type.
constexpr _GUID field(unsigned n) {
  // Only the last byte varies, so n must stay below 256 for the GUIDs to be distinct.
  return {0x5C3A9E21, 0x7B44, 0x4D0E, {0x8F, 0x61, 0x2A, 0x9C, 0x0B, 0x7D, 0x4E, u8(n)}};
}
// Fields 0 to 9 and kOther belong to the record table; kNote and kCategoryBig belong to the
// category table. kOther is a second text field, needed wherever two fields of one type must be
// told apart.
const _GUID kText = field(0), kFlag = field(1), kCount = field(2), kRatio = field(3), kWhen = field(4),
            kBlob = field(5), kPicture = field(6), kColour = field(7), kSound = field(8), kBig = field(9),
            kOther = field(11), kNote = field(20), kCategoryBig = field(21);

// The catalog references: B shares A's three bytes, C differs from A in
// one byte.
const std::string kCatalogA("\x01\x02\x03", 3), kCatalogB("\x01\x02\x03\x04", 4), kCatalogC("\x01\x02\x07", 3);

// The key a record gets inside the pack. It is passed to the calls and has no tie to the ID of the
// catalog record that supplies the values.
constexpr unsigned kRecord = 7;

// A record pack finds its items by key; a list pack holds entries by position. Those under 'CMet'
// and 'Flds' are lists, those under 'CRec' are keyed by record ID.
CInterfacePtr<IPack> newPack(bool list = false) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, list ? createListPackInstance(&pack) : createRecPackInstance(&pack));
  return pack;
}

// The pack after a trip through its XML form.
CInterfacePtr<IPack> viaXml(IPack* pack) {
  // Goes from pack to DOM node, to a stream in memory, to a handle of packed bytes, and from those
  // into a new pack. The argument is left as it was, so callers must go on with the result.
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMNode> node;
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IPack> read;
  unsigned char** handle = nullptr;
  EXPECT_EQ(1, xmlCreateNewDocument(&document));
  EXPECT_EQ(kcomSuccess, pack->saveToDOMNode(document, &node)) << takeError();
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  EXPECT_EQ(1, xmlNodeToStream(node, 0, stream)) << takeError();
  EXPECT_EQ(1, xmlDataStreamToPack(stream, &handle)) << takeError();
  // A failed conversion has left no handle. The result is then null, which the look-up helpers
  // below cope with in part: nestedPack, fieldEntry and keyNumbers accept a null pack.
  if (!handle) return read;
  EXPECT_EQ(kcomSuccess, createPackInstance(&read));
  // The bytes are read before the handle is disposed of; the other way round, this would read
  // freed memory.
  EXPECT_EQ(kcomSuccess, read->readFromBuffer(*handle, unsigned(ommGetHdlSize(handle)))) << takeError();
  upkDispose(handle);
  return read;
}

std::string referenceIn(IPack* catalog) {
  unsigned type = 0, size = 0;
  if (catalog->getItemInfo("CRef"_4cc, &type, &size) != kcomSuccess) return "<none>";
  std::string bytes(size, '\0');
  EXPECT_EQ(kcomSuccess, catalog->getByteArray("CRef"_4cc, reinterpret_cast<unsigned char*>(bytes.data()), &size));
  return bytes;
}

// The catalog entries' references, in order.
std::vector<std::string> referencesIn(IPack* pack) {
  // A pack without 'CMet' has no catalog entries and gives an empty list rather than a test
  // failure.
  std::vector<std::string> references;
  CInterfacePtr<IPack> catalogs;
  unsigned count = 0;
  if (pack->getPack("CMet"_4cc, &catalogs) != kcomSuccess) return references;
  catalogs->countItems(&count);
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> catalog;
    EXPECT_EQ(kcomSuccess, catalogs->getIndPack(i, &catalog));
    references.push_back(referenceIn(catalog));
  }
  return references;
}

// Index is the position in the 'CMet' list, which changes when an entry is written again. Gives
// null, with a failed expectation, if there is no such entry.
CInterfacePtr<IPack> catalogEntry(IPack* pack, unsigned index) {
  CInterfacePtr<IPack> catalogs, catalog;
  EXPECT_EQ(kcomSuccess, pack->getPack("CMet"_4cc, &catalogs));
  if (catalogs) {
    EXPECT_EQ(kcomSuccess, catalogs->getIndPack(index, &catalog));
  }
  return catalog;
}

// The keys of `pack` in order.
std::vector<unsigned> keyNumbers(IPack* pack) {
  // A null pack counts as one without keys. The order matters to the callers, since rewritten
  // entries move to the end.
  std::vector<unsigned> keys;
  unsigned count = 0;
  if (!pack || pack->countItems(&count) != kcomSuccess) return keys;
  for (unsigned i = 0; i < count; ++i) {
    unsigned key = 0;
    EXPECT_EQ(kcomSuccess, pack->getIndKey(i, &key));
    keys.push_back(key);
  }
  return keys;
}

// Null goes straight through, so calls can be nested to walk down several levels. A key missing
// from a pack that exists is reported as a failure, with the key.
CInterfacePtr<IPack> nestedPack(IPack* pack, unsigned key) {
  CInterfacePtr<IPack> nested;
  if (pack) {
    EXPECT_EQ(kcomSuccess, pack->getPack(key, &nested)) << key;
  }
  return nested;
}

// The field entry of `field` in the record or category entry, or null.
CInterfacePtr<IPack> fieldEntry(IPack* entry, const _GUID& id) {
  // Matches by 'FID ' alone and passes over entries without one. The loop runs to its end, so the
  // last of several matches would be returned; a test that needs to rule out duplicates counts
  // them itself.
  CInterfacePtr<IPack> fields = nestedPack(entry, "Flds"_4cc), found;
  unsigned count = 0;
  if (!fields || fields->countItems(&count) != kcomSuccess) return found;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> candidate;
    _GUID stored = NULL_GUID;
    EXPECT_EQ(kcomSuccess, fields->getIndPack(i, &candidate));
    if (candidate->getGUID("FID "_4cc, &stored) == kcomSuccess && stored == id) found = candidate;
  }
  return found;
}

std::string stringIn(IPack* entry, u32 key) {
  CXString text;
  if (!entry || entry->getString(key, &text) != kcomSuccess) return "<none>";
  return text.getUTF8String();
}

// The setter wants a plain array of UTF-16 units, which is allocated here. Its result is kept so
// that the array can be freed before returning, on failure too.
tResultCode setText(IAssetInformation* tag, const _GUID& id, const char* text) {
  unsigned short* units = nullptr;
  EXPECT_EQ(1, CXString(text).getNewUString(&units));
  const tResultCode set = tag->setFieldStringValue(id, units);
  uStringDispose(units);
  return set;
}

// A field entry of `id` named `name` whose 'FVal' `value` puts.
CInterfacePtr<IPack> fieldEntryOf(const _GUID& id, const char* name, const std::function<void(IPack*)>& value) {
  // Any part can be left out to make a faulty or sparse entry: NULL_GUID omits 'FID ', a null name
  // omits 'FNam', and a `value` that puts nothing omits 'FVal'. `value` may add other items as
  // well, such as 'FTyp'.
  CInterfacePtr<IPack> entry = newPack();
  if (id != NULL_GUID) entry->putGUID("FID "_4cc, id);
  if (name) entry->putString("FNam"_4cc, CXString(name));
  value(entry);
  return entry;
}

// A metadata pack whose catalog `reference` holds record `id` with the
// field entries `fields`.
CInterfacePtr<IPack> packOf(const std::string& reference, unsigned id,
                            const std::vector<CInterfacePtr<IPack>>& fields) {
  CInterfacePtr<IPack> pack = newPack(), catalogs = newPack(true), catalog = newPack(), records = newPack(),
                       record = newPack(), list = newPack(true);
  // Works from the inside out, filling each pack before it is put into the one around it: field
  // entries into 'Flds', that into the record, the record under its ID into 'CRec', and the
  // catalog entry with its 'CRef' into 'CMet'.
  for (IPack* entry : fields) list->appendPack(entry);
  record->putPack("Flds"_4cc, list);
  records->putPack(id, record);
  catalog->putByteArray("CRef"_4cc, reinterpret_cast<unsigned char*>(const_cast<char*>(reference.data())),
                        unsigned(reference.size()));
  catalog->putPack("CRec"_4cc, records);
  catalogs->appendPack(catalog);
  pack->putPack("CMet"_4cc, catalogs);
  return pack;
}

// Supplies the real catalog the tests write from and read into. Everything happens inside
// withCatalog: it opens the session, adds the fields, makes the catalog and its record collection,
// runs the test's body and takes it all down again. Records and tags are then made by newRecord,
// one pair for each set of values.
class MetadataPacks : public AssetStoreMgrLocalesTest {
 protected:
  // Runs `body` in a session with a new catalog of the test fields.
  void withCatalog(const std::function<void()>& body) {
    withSession({{"Photos", {}, {}, {}, {}, {}}}, false, [&](tSession&) {
      ASSERT_EQ(1, xStringInit());
      const CInterfacePtr<IDatabaseClient> client = newLocalCatalog();
      ASSERT_TRUE(client);
      m_table = engineTableOf(client);
      addFields(client);
      ASSERT_EQ(1, CCatalog::newObject(client, &m_catalog)) << takeError();
      ASSERT_EQ(1, m_catalog->newRecordItemCollection(1, &m_records)) << takeError();
      // A fatal assertion inside `body` returns from `body` alone, so the clean-up below still
      // runs.
      body();
      // These members belong to the fixture and would outlive the session. They are let go here in
      // the reverse order of their making, while the session and the string support are still up.
      m_records = nullptr;
      m_catalog = nullptr;
      m_table = nullptr;
      xStringExit();
    });
  }

  // A new record's item and a tag over it that is its own information
  // source, so that the catalog's fields are named directly.
  void newRecord(CInterfacePtr<CItem>& item, CInterfacePtr<IAssetInformation>& tag) {
    // Adds a row to the table and fetches its item. Results come back through parameters because
    // googletest's fatal assertions need a function that returns void.
    ASSERT_EQ(1, m_records->getItemByID(addAsset(m_table, "photo.jpg"), &item)) << takeError();
    ASSERT_EQ(1, CCatalogerAssetTag::newObject(CXString(), CXString(), m_catalog, item, -1, kCatalogerAssetTagAdding,
                                               nullptr, nullptr, IID_IAssetInformation, reinterpret_cast<void**>(&tag)))
        << takeError();
    CInterfacePtr<IAssetInformationSrc2> source;
    CInterfacePtr<IFieldSupport> own;
    ASSERT_EQ(kcomSuccess, tag->QueryInterface(IID_IAssetInformationSrc2, reinterpret_cast<void**>(&source)));
    ASSERT_EQ(kcomSuccess, tag->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&own)));
    // Takes the tag's own field support as the source, so a test can pass kText and the like
    // without any mapping in between.
    ASSERT_EQ(kcomSuccess, source->setInformationSource(CLSID_XmlMetaBridge, own));
  }

  // The two fields in the order of the catalog's field support, in which
  // the fields are read.
  std::pair<_GUID, _GUID> inCatalogOrder(const _GUID& one, const _GUID& other) {
    // The record serves only to get at a field support; its values are not used. Whichever of the
    // two fields the listing reaches first is returned first.
    CInterfacePtr<CItem> item;
    CInterfacePtr<IAssetInformation> tag;
    newRecord(item, tag);
    CInterfacePtr<IFieldSupport> support;
    EXPECT_EQ(kcomSuccess, tag->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&support)));
    unsigned count = 0;
    EXPECT_EQ(kcomSuccess, support->countFields(&count));
    for (unsigned i = 0; i < count; ++i) {
      _GUID listed = NULL_GUID;
      EXPECT_EQ(kcomSuccess, support->getIndFieldID(i, &listed));
      if (listed == one) return {one, other};
      if (listed == other) return {other, one};
    }
    ADD_FAILURE() << "neither field is the catalog's";
    return {one, other};
  }

  // The ID of the category at `path`, found through a tag.
  static int category(IAssetInformation* tag, const char* path) {
    // In a path a single colon parts the levels and a double one stands for a colon within a name.
    // The ID stays 0 if the look-up fails.
    CInterfacePtr<ICategoryList> list;
    EXPECT_EQ(kcomSuccess, tag->QueryInterface(IID_ICategoryList, reinterpret_cast<void**>(&list)));
    unsigned short* units = nullptr;
    EXPECT_EQ(1, CXString(path).getNewUString(&units));
    int id = 0;
    EXPECT_EQ(kcomSuccess, list->findCategory(units, &id)) << takeError();
    uStringDispose(units);
    return id;
  }

  // Set while the body given to withCatalog runs, and null outside it.
  CInterfacePtr<ITable> m_table;
  CInterfacePtr<CCatalog> m_catalog;
  CInterfacePtr<CRecordItemCollection> m_records;

 private:
  // Makes the field in steps that build on each other: a fresh short ID, the field under that ID,
  // then its global ID and its outside names. The GUID's own text serves as the inner name, so two
  // fields can't collide there.
  void addField(ITable* table, const _GUID& id, unsigned type, const char* name, const char* zeroName = nullptr) {
    CInterfacePtr<IFieldProperties> properties;
    ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
    unsigned shortID = 0;
    tFieldType fieldType;
    fieldType.type = type;
    // An enumeration takes its values from the string list named here, which addFields therefore
    // creates before any field.
    if (type == kFieldTypeStringEnum) fieldType.qualifier = CXString("Colours");
    ASSERT_EQ(kcomSuccess, table->makeNewFieldID(&shortID)) << takeError();
    ASSERT_EQ(kcomSuccess, table->createField(shortID, CXString(id), fieldType)) << takeError();
    ASSERT_EQ(kcomSuccess, properties->setGlobalID(shortID, id)) << takeError();
    // Either name may be missing. A field with only `zeroName` has no name in the default
    // language, which lets a test see the fall-back to language 0.
    if (name) {
      ASSERT_EQ(kcomSuccess, properties->setExternalName(shortID, CXString(name), getModuleDefaultLanguage()));
    }
    if (zeroName) {
      ASSERT_EQ(kcomSuccess, properties->setExternalName(shortID, CXString(zeroName), 0));
    }
  }

  void addFields(IDatabaseClient* client) {
    CInterfacePtr<IStringListTable> colours;
    ASSERT_EQ(kcomSuccess, engineOf(client)->createStringListTable(CXString("Colours"), &colours)) << takeError();
    // Blue has a name in another language only.
    const unsigned other = getModuleDefaultLanguage() == 2 ? 1 : 2;
    // The IDs 3, 5 and 9 have gaps, so an index can't pass for an ID: Green is at index 1 but has
    // ID 5. ID 9 has no text in the default language, for the case of a value without a display
    // text.
    for (const auto& [id, name, language] : {std::tuple{3, "Red", getModuleDefaultLanguage()},
                                             {5, "Green", getModuleDefaultLanguage()},
                                             {9, "Blau", other}}) {
      const CXString text(name);
      ASSERT_EQ(kcomSuccess, colours->appendEntryGivenID(language, &text, id)) << takeError();
    }
    const struct {
      const _GUID* id;
      unsigned type;
      const char* name;
    } fields[] = {
        {&kText, kFieldTypeString, "Text"},        {&kFlag, kFieldTypeBoolean, "Flag"},
        {&kCount, kFieldTypeInt32, "Count"},       {&kRatio, kFieldTypeReal, "Ratio"},
        {&kWhen, kFieldTypeDate, "When"},          {&kBlob, kFieldTypeBinary, "Blob"},
        {&kPicture, kFieldTypePicture, "Picture"}, {&kColour, kFieldTypeStringEnum, "Colour"},
        {&kSound, kFieldTypeAudio, "Sound"},       {&kBig, kFieldTypeInt64, "Big"},
    };
    for (const auto& f : fields) addField(m_table, *f.id, f.type, f.name);
    addField(m_table, kOther, kFieldTypeString, nullptr, "Other in language 0");
    linkOnAdding(m_table, g_fidCategories);
    // Categories have a table of their own, so these two fields are not among those of a record.
    const CInterfacePtr<ITable> categories = engineTableOf(client, "Categories");
    addField(categories, kNote, kFieldTypeString, "Note");
    addField(categories, kCategoryBig, kFieldTypeInt64, "Category big");
  }
};

// ---- Catalog entries

TEST_F(MetadataPacks, EachCatalogKeepsOneEntryTheLastWrittenAtTheEnd) {
  withCatalog([&] {
    CMetadataPackUtils utils;
    CInterfacePtr<CItem> item, later;
    CInterfacePtr<IAssetInformation> tag, laterTag;
    newRecord(item, tag);
    newRecord(later, laterTag);
    // The two records hold different fields, one only a text and the other only a count. That
    // shows later which of them an entry was made from.
    ASSERT_EQ(kcomSuccess, setText(tag, kText, "first"));
    ASSERT_EQ(kcomSuccess, laterTag->setFieldIntegerValue(kCount, 12));
    CInterfacePtr<IPack> pack = newPack();
    const struct {
      const char* what;
      const std::string* catalog;
      IAssetInformation* information;
      std::vector<std::string> references;
    } steps[] = {
        {"A writes", &kCatalogA, tag, {kCatalogA}},
        {"B, whose reference starts with A's, writes", &kCatalogB, tag, {kCatalogA, kCatalogB}},
        {"A writes again and moves to the end", &kCatalogA, laterTag, {kCatalogB, kCatalogA}},
        {"C, A's length with one byte changed, writes", &kCatalogC, tag, {kCatalogB, kCatalogA, kCatalogC}},
    };
    // The steps work on the same pack, so each starts from the order the last one left. B tests
    // that a reference is compared over its full length, four bytes against three, and C that its
    // bytes are compared too.
    for (const auto& step : steps) {
      SCOPED_TRACE(step.what);
      ASSERT_EQ(1, utils.writeVelmoraMetadata(pack, step.catalog->data(), unsigned(step.catalog->size()), kRecord,
                                              step.information))
          << takeError();
      pack = viaXml(pack);
      EXPECT_EQ(step.references, referencesIn(pack));
    }
    // Record 7 of A was written twice: one entry, rebuilt from the later
    // information alone.
    const CInterfacePtr<IPack> records = nestedPack(catalogEntry(pack, 1), "CRec"_4cc);
    // The final order is B, A, C, so A is at index 1. A second entry for record 7 would show here
    // as another key.
    EXPECT_EQ(std::vector<unsigned>{kRecord}, keyNumbers(records));
    const CInterfacePtr<IPack> record = nestedPack(records, kRecord);
    EXPECT_FALSE(fieldEntry(record, kText)) << "a field no longer set is gone";
    int count = 0;
    ASSERT_TRUE(fieldEntry(record, kCount));
    EXPECT_EQ(kcomSuccess, fieldEntry(record, kCount)->getLong("FVal"_4cc, &count));
    EXPECT_EQ(12, count);
    // B was written once, at index 0 by now, and must still hold the value of the first record
    // after A's rewriting.
    EXPECT_EQ("first",
              stringIn(fieldEntry(nestedPack(nestedPack(catalogEntry(pack, 0), "CRec"_4cc), kRecord), kText), "FVal"_4cc));
  });
}

// ---- Reading records

// The Boolean value of the item's field as "0" or "1", "<none>" without one.
std::string flagIn(CItem* item, const _GUID& id) {
  // Asks first whether there is a value, since a flag set to false and one not set must give
  // different answers.
  int has = 0, flag = 0;
  EXPECT_EQ(1, item->hasValue(id, &has)) << takeError();
  if (!has) return "<none>";
  EXPECT_EQ(1, item->getBooleanValue(id, &flag)) << takeError();
  return flag ? "1" : "0";
}

// The IDs of the categories assigned through the tag, ascending.
std::vector<int> assignedIn(IAssetInformation* tag) {
  CInterfacePtr<IAssetTagCategories> assigned;
  std::vector<int> ids;
  int count = 0;
  EXPECT_EQ(kcomSuccess, tag->QueryInterface(IID_IAssetTagCategories, reinterpret_cast<void**>(&assigned)));
  EXPECT_EQ(kcomSuccess, assigned->getCount(&count));
  for (int i = 0; i < count; ++i) {
    int id = 0;
    EXPECT_EQ(kcomSuccess, assigned->getIndCategory(i, &id));
    ids.push_back(id);
  }
  // Sorted so that the comparison doesn't depend on the order in which the categories were
  // assigned.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Three entries overlap in the text and differ in the rest. A read that finds its record uses that
// one alone: A's record 7 leaves the count unset although record 9 has one. A read that finds none
// goes through all of them in pack order, taking the text from A7, the count from A9 and the flag
// from B7, and adding up the categories.
TEST_F(MetadataPacks, AReadTakesTheRecordsOwnEntryElseEveryRecordTheFirstWinning) {
  withCatalog([&] {
    CMetadataPackUtils utils;
    const struct {
      const std::string* catalog;
      unsigned record;
      const char* text;
      int count;  // 0: not set
      int flag;   // 0: not set
      const char* categories;
    } written[] = {
        {&kCatalogA, kRecord, "A7", 0, 0, "Top:A7"},
        {&kCatalogA, 9, "A9", 9, 0, "Top:A9"},
        {&kCatalogB, kRecord, "B7", 0, 1, "Other:B7"},
    };
    // The order of writing is the order in the pack, and so it decides which text wins the
    // fallback.
    CInterfacePtr<IPack> pack = newPack();
    std::vector<int> categories;
    for (const auto& w : written) {
      CInterfacePtr<CItem> item;
      CInterfacePtr<IAssetInformation> tag;
      newRecord(item, tag);
      ASSERT_EQ(kcomSuccess, setText(tag, kText, w.text));
      if (w.count) {
        ASSERT_EQ(kcomSuccess, tag->setFieldIntegerValue(kCount, w.count));
      }
      if (w.flag) {
        ASSERT_EQ(kcomSuccess, tag->setFieldBooleanValue(kFlag, w.flag));
      }
      ASSERT_EQ(kcomSuccess, setText(tag, g_fidCategories, w.categories)) << takeError();
      // Keeps the ID each path got in the catalog, to compare with the categories assigned after
      // reading.
      categories.push_back(category(tag, w.categories));
      ASSERT_EQ(1, utils.writeVelmoraMetadata(pack, w.catalog->data(), unsigned(w.catalog->size()), int(w.record), tag))
          << takeError();
    }
    pack = viaXml(pack);
    std::vector<int> all = categories;
    std::sort(all.begin(), all.end());
    const std::string unknown("\x09", 1);
    const struct {
      const char* what;
      const std::string* catalog;
      unsigned record;
      std::string text, count, flag;
      std::vector<int> categories;
    } cases[] = {
        {"A's record 7", &kCatalogA, kRecord, "A7", "<none>", "<none>", {categories[0]}},
        {"B's record 7", &kCatalogB, kRecord, "B7", "<none>", "1", {categories[2]}},
        {"an unknown record", &kCatalogA, 99, "A7", "9", "1", all},
        {"an unknown catalog", &unknown, kRecord, "A7", "9", "1", all},
    };
    // A new record for each case, so that a value found there can only have come from this read.
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      CInterfacePtr<CItem> item;
      CInterfacePtr<IAssetInformation> tag;
      newRecord(item, tag);
      ASSERT_EQ(1, utils.readVelmoraMetadata(pack, c.catalog->data(), unsigned(c.catalog->size()), int(c.record), tag))
          << takeError();
      EXPECT_EQ(c.text, textIn(item, kText));
      EXPECT_EQ(c.count, textIn(item, kCount));
      EXPECT_EQ(c.flag, flagIn(item, kFlag));
      EXPECT_EQ(c.categories, assignedIn(tag));
    }
  });
}

// A side-car is anyone's to edit: a pack of the wrong shape fails the read
// where it goes wrong, and what was read before stays.
TEST_F(MetadataPacks, APackOfTheWrongShapeFailsTheReadAtTheFirstBadEntry) {
  withCatalog([&] {
    CMetadataPackUtils utils;
    const auto text = [](const char* value) {
      return [=](IPack* entry) { entry->putString("FVal"_4cc, CXString(value)); };
    };
    // Leaves the entry without 'FVal'.
    const auto noValue = [](IPack*) {};
    // Takes one key out of the first catalog entry, then puts that entry into a new list and the
    // list into the pack. Storing it again makes the change reach the pack even if catalogEntry
    // handed out a copy.
    const auto without = [](CInterfacePtr<IPack> pack, u32 key) {
      CInterfacePtr<IPack> catalog = catalogEntry(pack, 0), catalogs = newPack(true);
      catalog->deleteItem(key);
      catalogs->appendPack(catalog);
      pack->putPack("CMet"_4cc, catalogs);
      return pack;
    };
    // Fields are read in the catalog's order: the bad entry is for the
    // later of two text fields.
    const auto [first, later] = inCatalogOrder(kText, kOther);
    // The control: one sound entry for the earlier field, read without error at the end of the
    // table.
    const CInterfacePtr<IPack> good = packOf(kCatalogA, kRecord, {fieldEntryOf(first, nullptr, text("kept"))});
    CInterfacePtr<IPack> notAList = newPack();
    notAList->putLong("CMet"_4cc, 1);
    // A record read of a pack with no 'CMet' succeeds and changes nothing; one that is there but
    // misshapen fails. Listing the references needs 'CRef' and 'CRec' only, so faults inside a
    // record, such as a missing 'Flds' or 'FVal', fail the read but not the listing.
    const struct {
      const char* what;
      CInterfacePtr<IPack> pack;
      const std::string* catalog;
      int result;
      const char* text;
      int references = 1;  // the result of listing the pack's references
    } cases[] = {
        {"no 'CMet'", newPack(), &kCatalogA, 1, "<none>"},
        {"'CMet' not a list of entries", notAList, &kCatalogA, 0, "<none>", 0},
        {"the matching entry without 'CRec'", without(packOf(kCatalogA, kRecord, {}), "CRec"_4cc), &kCatalogA, 0,
         "<none>", 0},
        {"an entry without 'CRec' in the fallback", without(packOf(kCatalogA, kRecord, {}), "CRec"_4cc), &kCatalogB, 0,
         "<none>", 0},
        {"an entry without 'CRef'", without(packOf(kCatalogA, kRecord, {}), "CRef"_4cc), &kCatalogA, 0, "<none>", 0},
        {"a field entry without 'FVal' after one read",
         packOf(kCatalogA, kRecord,
                {fieldEntryOf(first, nullptr, text("kept")), fieldEntryOf(later, nullptr, noValue)}),
         &kCatalogA, 0, "kept"},
        {"a field entry whose 'FVal' is of another kind",
         packOf(kCatalogA, kRecord, {fieldEntryOf(kCount, "Count", text("12"))}), &kCatalogA, 0, "<none>"},
        {"a record entry without 'Flds'",
         [&] {
           // Swaps record 7 for an empty pack. Every level above it, 'CRec', the catalog entry and
           // the 'CMet' list, is then stored again so that the change carries up to the top.
           CInterfacePtr<IPack> pack = packOf(kCatalogA, kRecord, {});
           CInterfacePtr<IPack> catalog = catalogEntry(pack, 0), records = nestedPack(catalog, "CRec"_4cc);
           records->putPack(kRecord, newPack());
           catalog->putPack("CRec"_4cc, records);
           CInterfacePtr<IPack> catalogs = newPack(true);
           catalogs->appendPack(catalog);
           pack->putPack("CMet"_4cc, catalogs);
           return pack;
         }(),
         &kCatalogA, 0, "<none>"},
        {"a good pack", good, &kCatalogA, 1, "kept"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      CInterfacePtr<CItem> item;
      CInterfacePtr<IAssetInformation> tag;
      newRecord(item, tag);
      const CInterfacePtr<IPack> pack = viaXml(c.pack);
      EXPECT_EQ(c.result,
                utils.readVelmoraMetadata(pack, c.catalog->data(), unsigned(c.catalog->size()), kRecord, tag));
      // The failure is expected. Its error is cleared so that it doesn't show up in a later check.
      uerResetError();
      // Reading is not undone on failure: in the case with two fields the earlier one keeps "kept"
      // although the later one fails.
      EXPECT_EQ(c.text, textIn(item, first));
      CInterfacePtr<IPack> references;
      EXPECT_EQ(c.references, utils.getRecordReferences(pack, nullptr, &references));
      // A list is handed out only on success; on failure the pointer stays null.
      EXPECT_EQ(c.references == 1, references != nullptr);
      uerResetError();
    }
  });
}

// ---- Matching field entries

TEST_F(MetadataPacks, FieldEntriesMatchByGUIDElseByTheExactNameAndReadByTheCatalogsType) {
  withCatalog([&] {
    CMetadataPackUtils utils;
    const auto text = [](const char* value) {
      return [=](IPack* entry) { entry->putString("FVal"_4cc, CXString(value)); };
    };
    // Claims to be a string in 'FTyp' but holds a long. It can be read only if the type comes from
    // the catalog's field and not from the entry.
    const auto number = [](int value) {
      return [=](IPack* entry) {
        entry->putLong("FTyp"_4cc, kFieldTypeString);
        entry->putLong("FVal"_4cc, value);
      };
    };
    // No field of the catalog has this GUID, so an entry with it can match by its name alone.
    const _GUID foreign = field(0x77);
    // In the second case the first entry fits kText by name and the second by GUID, under the name
    // "Other"; the GUID wins though it comes later. In the last case the entry with neither GUID
    // nor name is skipped, and each of the other two is found by the one it has.
    const struct {
      const char* what;
      std::vector<CInterfacePtr<IPack>> entries;
      const char* preset;  // the tag's value of kText before the read
      std::string text, count;
    } cases[] = {
        {"another GUID, the default-language name",
         {fieldEntryOf(foreign, "Text", text("by name"))},
         nullptr,
         "by name",
         "<none>"},
        {"the GUID before an earlier name",
         {fieldEntryOf(foreign, "Text", text("by name")), fieldEntryOf(kText, "Other", text("by GUID"))},
         nullptr,
         "by GUID",
         "<none>"},
        {"a name differing in case", {fieldEntryOf(foreign, "text", text("by name"))}, nullptr, "<none>", "<none>"},
        {"'FTyp' is not the type read by", {fieldEntryOf(kCount, "Count", number(5))}, nullptr, "<none>", "5"},
        {"a field the information does not want",
         {fieldEntryOf(kText, "Text", text("theirs"))},
         "mine",
         "mine",
         "<none>"},
        {"entries without 'FID ' or 'FNam' are passed over",
         {fieldEntryOf(NULL_GUID, nullptr, text("nobody's")), fieldEntryOf(NULL_GUID, "Text", text("by name")),
          fieldEntryOf(kCount, nullptr, number(6))},
         nullptr,
         "by name",
         "6"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      CInterfacePtr<CItem> item;
      CInterfacePtr<IAssetInformation> tag;
      newRecord(item, tag);
      // Set before the read, to show that a value the tag already has is left alone.
      if (c.preset) {
        ASSERT_EQ(kcomSuccess, setText(tag, kText, c.preset));
      }
      const CInterfacePtr<IPack> pack = viaXml(packOf(kCatalogA, kRecord, c.entries));
      EXPECT_EQ(1, utils.readVelmoraMetadata(pack, kCatalogA.data(), unsigned(kCatalogA.size()), kRecord, tag))
          << takeError();
      EXPECT_EQ(c.text, textIn(item, kText));
      EXPECT_EQ(c.count, textIn(item, kCount));
    }
  });
}

// ---- Values of every type

tResultCode recordSupportType(IAssetInformation* tag, const _GUID& id, unsigned* type) {
  // Asks the tag's field support for the type, the same answer that the written 'FTyp' is checked
  // against. A failed interface query is returned as it is.
  CInterfacePtr<IFieldSupport> support;
  const tResultCode got = tag->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&support));
  return got != kcomSuccess ? got : support->getFieldType(id, type);
}

// The 'FVal' item type of the entry, as four characters.
std::string itemTypeIn(IPack* entry) {
  // The type code holds four characters in one number, the first in the highest byte, so shifting
  // by 24, 16, 8 and 0 brings them out in reading order.
  unsigned type = 0, size = 0;
  if (!entry || entry->getItemInfo("FVal"_4cc, &type, &size) != kcomSuccess) return "<none>";
  return {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
}

// The item's value of `id`, of `type`, as text; "<none>" without one.
std::string valueIn(CItem* item, const _GUID& id, unsigned type) {
  // Picks the getter by type and turns each value into text, so that one comparison serves for all
  // of them. Types without a case of their own, such as strings, integers and enumeration IDs, go
  // through textIn.
  int has = 0;
  EXPECT_EQ(1, item->hasValue(id, &has)) << takeError();
  if (!has) return "<none>";
  CStdArray<unsigned char> bytes;
  double real = 0;
  unsigned date = 0;
  long long wide = 0;
  switch (type) {
    case kFieldTypeBoolean:
      return flagIn(item, id);
    case kFieldTypeReal:
      EXPECT_EQ(1, item->getRealValue(id, &real)) << takeError();
      // std::to_string gives six decimals, so 0.1 becomes "0.100000". That is enough to compare a
      // value with its copy.
      return std::to_string(real);
    case kFieldTypeDate:
      EXPECT_EQ(1, item->getDateValue(id, &date)) << takeError();
      return std::to_string(date);
    case kFieldTypeInt64:
      EXPECT_EQ(1, item->getInt64Value(id, &wide)) << takeError();
      return std::to_string(wide);
    case kFieldTypeBinary:
    case kFieldTypePicture:
    case kFieldTypeAudio:
      EXPECT_EQ(1, item->getBinaryValue(id, &bytes)) << takeError();
      // Built with the count, since binary values may contain zero bytes.
      return std::string(reinterpret_cast<const char*>(bytes.elements), bytes.count);
    default:
      return textIn(item, id);
  }
}

// Sets one value of each kind on a record, writes the record, checks the entry's type, item kind
// and display text, and reads the pack into a second record. The two records must then agree on
// the field.
TEST_F(MetadataPacks, ValuesOfEveryTypeGoThroughThePackWithTheirDisplayTexts) {
  withCatalog([&] {
    CMetadataPackUtils utils;
    // The expected display texts come from the library's own formatting calls, so the test doesn't
    // depend on how a size, a length or a date is spelled in the current settings.
    CXString dataSize, width, ratio, when;
    ASSERT_EQ(1, CStringUtils::formatDataSize(nullptr, 1536, &dataSize));
    ASSERT_EQ(1, CStringUtils::formatLengthInInch(nullptr, 8.5, 0, 0.0, &width));
    ratio.floatToString(0.1, 10);
    ASSERT_EQ(1, when.setDate(1173090030u, 0));
    // The length is given because the first byte is zero and would otherwise end the string at
    // once.
    const std::string bytes("\x00\x01\xFF", 3);
    // The display text can depend on the field and not just on its type: a plain integer has none,
    // but the data size, also stored as 'Long', gets 1536 as a formatted size. An empty `readBack`
    // means that the value is only compared with the source.
    const struct {
      const char* what;
      const _GUID* field;
      std::function<tResultCode(IAssetInformation*)> set;
      std::string itemType, display, readBack;
    } cases[] = {
        {"string", &kText, [](IAssetInformation* tag) { return setText(tag, kText, "Harbour"); }, "UChr", "<none>",
         "Harbour"},
        {"Boolean", &kFlag, [](IAssetInformation* tag) { return tag->setFieldBooleanValue(kFlag, 1); }, "Bool",
         "<none>", "1"},
        {"integer", &kCount, [](IAssetInformation* tag) { return tag->setFieldIntegerValue(kCount, 36); }, "Long",
         "<none>", "36"},
        {"the data size", &g_fidAssetDataSize,
         [](IAssetInformation* tag) { return tag->setFieldIntegerValue(g_fidAssetDataSize, 1536); }, "Long",
         dataSize.getUTF8String(), "1536"},
        {"real", &kRatio, [](IAssetInformation* tag) { return tag->setFieldRealValue(kRatio, 0.1); }, "Dble",
         ratio.getUTF8String(), ""},
        {"the width", &g_fidWidth, [](IAssetInformation* tag) { return tag->setFieldRealValue(g_fidWidth, 8.5); },
         "Dble", width.getUTF8String(), ""},
        {"date", &kWhen, [](IAssetInformation* tag) { return tag->setFieldDateValue(kWhen, 1173090030u); }, "Long",
         when.getUTF8String(), ""},
        {"binary", &kBlob,
         [&](IAssetInformation* tag) {
           return tag->setFieldBinaryValue(kBlob, const_cast<char*>(bytes.data()), int(bytes.size()));
         },
         "Byte", "<none>", ""},
        {"enumeration", &kColour, [](IAssetInformation* tag) { return tag->setFieldEnumValue(kColour, 5); }, "Long",
         "Green", ""},
        {"enumeration ID without a text", &kColour,
         [](IAssetInformation* tag) { return tag->setFieldEnumValue(kColour, 9); }, "Long", "<none>", ""},
        {"64-bit", &kBig,
         [](IAssetInformation* tag) {
           // The 64-bit setter is on a later interface than the others, so it has to be queried
           // for. 12345678901 doesn't fit into 32 bits, so a value cut short on the way would be
           // noticed.
           CInterfacePtr<IAssetInformation4> wide;
           const tResultCode got = tag->QueryInterface(IID_IAssetInformation4, reinterpret_cast<void**>(&wide));
           return got != kcomSuccess ? got : wide->setFieldInt64Value(kBig, 12345678901LL);
         },
         "Lo64", "<none>", "12345678901"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      CInterfacePtr<CItem> item, copy;
      CInterfacePtr<IAssetInformation> tag, copyTag;
      newRecord(item, tag);
      // The copy is a separate record with nothing set, so what it holds after the read came out
      // of the pack.
      newRecord(copy, copyTag);
      ASSERT_EQ(kcomSuccess, c.set(tag)) << takeError();
      CInterfacePtr<IPack> pack = newPack();
      ASSERT_EQ(1, utils.writeVelmoraMetadata(pack, kCatalogA.data(), unsigned(kCatalogA.size()), kRecord, tag))
          << takeError();
      pack = viaXml(pack);
      // Walks down to the field's entry: the only catalog entry, its records, record 7, then the
      // entry with the field's GUID.
      const CInterfacePtr<IPack> entry =
          fieldEntry(nestedPack(nestedPack(catalogEntry(pack, 0), "CRec"_4cc), kRecord), *c.field);
      ASSERT_TRUE(entry);
      unsigned type = 0;
      int stored = -1;
      ASSERT_EQ(kcomSuccess, recordSupportType(tag, *c.field, &type));
      EXPECT_EQ(kcomSuccess, entry->getLong("FTyp"_4cc, &stored));
      EXPECT_EQ(int(type), stored);
      EXPECT_EQ(c.itemType, itemTypeIn(entry));
      EXPECT_EQ(c.display, stringIn(entry, "DVal"_4cc));
      ASSERT_EQ(1, utils.readVelmoraMetadata(pack, kCatalogA.data(), unsigned(kCatalogA.size()), kRecord, copyTag))
          << takeError();
      EXPECT_EQ(valueIn(item, *c.field, type), valueIn(copy, *c.field, type));
      // Without this, the comparison above would also pass if both records had no value.
      EXPECT_NE("<none>", valueIn(copy, *c.field, type));
      if (!c.readBack.empty()) {
        EXPECT_EQ(c.readBack, valueIn(copy, *c.field, type));
      }
    }
  });
}

// What a hand-written entry may hold: an enumeration named by its text, a
// 64-bit value written as a long; a table field is stored by type alone.
TEST_F(MetadataPacks, HandWrittenEntriesReadByTheFormsTheyMayTake) {
  withCatalog([&] {
    CMetadataPackUtils utils;
    // Puts raw bytes under an item kind of the test's choosing, for forms that putString and
    // putLong don't produce, such as 'text'.
    const auto item = [](u32 kind, const std::string& bytes) {
      return [=](IPack* entry) {
        entry->putItemPtr("FVal"_4cc, kind, reinterpret_cast<const unsigned char*>(bytes.data()),
                          unsigned(bytes.size()));
      };
    };
    // The text of an enumeration is turned back into its ID, "Green" into 5 and "Red" into 3. The
    // long is negative to show that its sign survives the widening to 64 bits.
    const struct {
      const char* what;
      CInterfacePtr<IPack> entry;
      const _GUID* field;
      unsigned type;
      std::string read;
    } cases[] = {
        {"an enumeration as 'UChr'",
         fieldEntryOf(kColour, "Colour", [](IPack* e) { e->putString("FVal"_4cc, CXString("Green")); }), &kColour,
         kFieldTypeStringEnum, "5"},
        {"an enumeration as 'text'", fieldEntryOf(kColour, "Colour", item("text"_4cc, "Red")), &kColour,
         kFieldTypeStringEnum, "3"},
        {"a 64-bit value as a long", fieldEntryOf(kBig, "Big", [](IPack* e) { e->putLong("FVal"_4cc, -5); }), &kBig,
         kFieldTypeInt64, "-5"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      CInterfacePtr<CItem> record;
      CInterfacePtr<IAssetInformation> tag;
      newRecord(record, tag);
      const CInterfacePtr<IPack> pack = viaXml(packOf(kCatalogA, kRecord, {c.entry}));
      ASSERT_EQ(1, utils.readVelmoraMetadata(pack, kCatalogA.data(), unsigned(kCatalogA.size()), kRecord, tag))
          << takeError();
      EXPECT_EQ(c.read, valueIn(record, *c.field, c.type));
    }
    // Binary, picture and audio values are byte arrays, written and read
    // by the type given, whatever field holds them.
    CInterfacePtr<CItem> source;
    CInterfacePtr<IAssetInformation> sourceTag;
    newRecord(source, sourceTag);
    const std::string bytes("\x00\x01\xFF", 3);
    ASSERT_EQ(kcomSuccess, sourceTag->setFieldBinaryValue(kBlob, const_cast<char*>(bytes.data()), int(bytes.size())));
    // All three types are tried on the same binary field. The calls go by the type they are given
    // and don't ask the catalog for the field's own.
    for (const unsigned type : {kFieldTypeBinary, kFieldTypePicture, kFieldTypeAudio}) {
      SCOPED_TRACE(type);
      CInterfacePtr<CItem> record;
      CInterfacePtr<IAssetInformation> tag;
      newRecord(record, tag);
      const CInterfacePtr<IPack> entry = newPack();
      // Works on a single field entry, without the catalog and record levels around it.
      ASSERT_EQ(1, utils.writeFieldMetadata(entry, kBlob, type, sourceTag)) << takeError();
      EXPECT_EQ("Byte", itemTypeIn(entry));
      ASSERT_EQ(1, utils.readFieldMetadata(viaXml(entry), kBlob, type, tag)) << takeError();
      EXPECT_EQ(bytes, valueIn(record, kBlob, kFieldTypeBinary));
    }
    // A table is stored by its type alone and never read.
    const CInterfacePtr<IPack> table = newPack();
    // The write succeeds but stores no value, so 'FTyp' is the only key.
    EXPECT_EQ(1, utils.writeFieldMetadata(table, kText, kFieldTypeTable, sourceTag));
    EXPECT_EQ(std::vector<unsigned>{"FTyp"_4cc}, keyNumbers(table));
    // A value added by hand must be ignored as well: the read succeeds and the text field it names
    // stays unset.
    table->putString("FVal"_4cc, CXString("rows"));
    EXPECT_EQ(1, utils.readFieldMetadata(table, kText, kFieldTypeTable, sourceTag));
    EXPECT_EQ("<none>", textIn(source, kText));
  });
}

// ---- Doubles for the queries the catalog always answers

// The tag's own field support, with a field whose type query fails and a
// field of multi-language kind 1 whose values belong under another GUID.
class SupportDouble final : public IFieldSupport, public IFieldSupport5 {
 public:
  // Keeps a plain pointer without taking a reference, so the real support must live at least as
  // long as this object.
  explicit SupportDouble(IFieldSupport* real) : m_real(real) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    // The class has two interface bases, so each answer must be cast to the base that was asked
    // for; IUnknown is answered through the first. Any other interface is refused instead of being
    // passed to the real support, which would bypass the overrides below.
    if (iid == IID_IUnknown || iid == IID_IFieldSupport) *out = static_cast<IFieldSupport*>(this);
    if (iid == IID_IFieldSupport5) *out = static_cast<IFieldSupport5*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  // The tests keep these objects on the stack. The count starts at 1 for that owner and Release
  // only counts down, without deleting.
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }

  tResultCode countFields(unsigned* count) override { return m_real->countFields(count); }
  tResultCode getIndFieldID(unsigned index, _GUID* id) override { return m_real->getIndFieldID(index, id); }
  tResultCode getFieldName(_GUID id, unsigned language, int* found, unsigned short** name) override {
    return m_real->getFieldName(id, language, found, name);
  }
  tResultCode getFieldType(_GUID id, unsigned* type) override {
    // Fails for the one chosen field; the rest get their real type.
    return id == failingType ? kcomFailure : m_real->getFieldType(id, type);
  }
  tResultCode countStringEnumValues(_GUID id, unsigned* count) override {
    return m_real->countStringEnumValues(id, count);
  }
  tResultCode getIndStringEnumValue(_GUID id, unsigned language, unsigned index, unsigned* valueID,
                                    unsigned short** name, int* found) override {
    return m_real->getIndStringEnumValue(id, language, index, valueID, name, found);
  }
  // Table fields are not supported here, and the catalog has none.
  tResultCode getTableFieldUIDs(const _GUID&, _GUID*, unsigned*) override { return kcomFailure; }
  // Reports kind 1 and the other GUID for the chosen field, and kind 0 with the field's own GUID
  // for the rest. The language is optional; the other two results are written unchecked.
  tResultCode getMultipleLanguagesInformation(const _GUID& id, kMultipleLanguagesFieldType* kind, unsigned* language,
                                              _GUID* uid) override {
    *kind = kMultipleLanguagesFieldType(id == languageField ? 1 : 0);
    if (language) *language = 0;
    *uid = id == languageField ? languageGUID : id;
    return kcomSuccess;
  }

  // While these are NULL_GUID they match none of the test fields, and the double then answers the
  // name, type and listing queries just as the real support does. A test sets only what it needs.
  _GUID failingType = NULL_GUID;
  _GUID languageField = NULL_GUID;
  _GUID languageGUID = NULL_GUID;

 private:
  IFieldSupport* const m_real;
  u32 m_count = 1;
};

// The tag as information, with `support` in place of its field support
// and, with `withTree` clear, without ICategoryList2.
class InformationDouble final : public IAssetInformation {
 public:
  // Both pointers are borrowed. `support` may be null, in which case the real tag's own field
  // support is used.
  InformationDouble(IAssetInformation* real, IFieldSupport* support, bool withTree)
      : m_real(real), m_support(support), m_withTree(withTree) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetInformation) *out = static_cast<IAssetInformation*>(this);
    // Refused before the forwarding below, because the real tag would answer it.
    if (iid == IID_ICategoryList2 && !m_withTree) return kcomNoInterface;
    if (iid == IID_IFieldSupport && m_support) return m_support->QueryInterface(iid, out);
    // What comes back belongs to the real tag, and queries made on it no longer pass through this
    // double.
    if (!*out) return m_real->QueryInterface(iid, out);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }

// The parameters and arguments are passed in parentheses so that their commas don't split them
// into further macro arguments.
#define INFORMATION_DOUBLE_FORWARD(name, params, args) \
  tResultCode name params override { return m_real->name args; }
  // Reading and setting values goes to the real tag unchanged. Only the interfaces handed out by
  // QueryInterface differ from it.
  INFORMATION_DOUBLE_FORWARD(canSetFieldValue, (_GUID f, int* v), (f, v))
  INFORMATION_DOUBLE_FORWARD(isFieldValueSet, (_GUID f, int* v), (f, v))
  INFORMATION_DOUBLE_FORWARD(clearField, (_GUID f), (f))
  INFORMATION_DOUBLE_FORWARD(setFieldBooleanValue, (_GUID f, int v), (f, v))
  INFORMATION_DOUBLE_FORWARD(setFieldIntegerValue, (_GUID f, int v), (f, v))
  INFORMATION_DOUBLE_FORWARD(setFieldEnumValue, (_GUID f, int v), (f, v))
  INFORMATION_DOUBLE_FORWARD(setFieldRealValue, (_GUID f, double v), (f, v))
  INFORMATION_DOUBLE_FORWARD(setFieldDateValue, (_GUID f, unsigned v), (f, v))
  INFORMATION_DOUBLE_FORWARD(setFieldStringValue, (_GUID f, unsigned short* v), (f, v))
  INFORMATION_DOUBLE_FORWARD(setFieldBinaryValue, (_GUID f, void* d, int n), (f, d, n))
  INFORMATION_DOUBLE_FORWARD(setFieldPixmapValue, (_GUID f, IPixmap* v), (f, v))
  INFORMATION_DOUBLE_FORWARD(getFieldBooleanValue, (_GUID f, int* v), (f, v))
  INFORMATION_DOUBLE_FORWARD(getFieldIntegerValue, (_GUID f, int* v), (f, v))
  INFORMATION_DOUBLE_FORWARD(getFieldEnumValue, (_GUID f, int* v), (f, v))
  INFORMATION_DOUBLE_FORWARD(getFieldRealValue, (_GUID f, double* v), (f, v))
  INFORMATION_DOUBLE_FORWARD(getFieldDateValue, (_GUID f, unsigned* v), (f, v))
  INFORMATION_DOUBLE_FORWARD(getFieldStringValue, (_GUID f, unsigned short** v), (f, v))
  INFORMATION_DOUBLE_FORWARD(getFieldBinaryValueSize, (_GUID f, int* v), (f, v))
  INFORMATION_DOUBLE_FORWARD(getFieldBinaryValue, (_GUID f, void* d, int n, int* w), (f, d, n, w))
  INFORMATION_DOUBLE_FORWARD(getFieldPixmapValue, (_GUID f, IPixmap** v), (f, v))
#undef INFORMATION_DOUBLE_FORWARD

 private:
  IAssetInformation* const m_real;
  IFieldSupport* const m_support;
  const bool m_withTree;
  u32 m_count = 1;
};

// Returns a counted pointer. Where a SupportDouble is made from it, the pointer lasts only for
// that statement, and the tag has to keep the support going.
CInterfacePtr<IFieldSupport> supportOf(IAssetInformation* tag) {
  CInterfacePtr<IFieldSupport> support;
  EXPECT_EQ(kcomSuccess, tag->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&support)));
  return support;
}

// Writes the information as record 7 of catalog A and stores the outcome in `result`. On success
// the record's entry is returned after the trip through XML; on failure it is the whole top-level
// pack, so that the caller can see what was left in it.
CInterfacePtr<IPack> writtenRecord(IAssetInformation* information, int* result) {
  CMetadataPackUtils utils;
  CInterfacePtr<IPack> pack = newPack();
  *result = utils.writeVelmoraMetadata(pack, kCatalogA.data(), unsigned(kCatalogA.size()), kRecord, information);
  if (!*result) return pack;
  return nestedPack(nestedPack(catalogEntry(viaXml(pack), 0), "CRec"_4cc), kRecord);
}

TEST_F(MetadataPacks, AFieldOfLanguageKindOneIsStoredUnderTheGUIDThatComesWithIt) {
  withCatalog([&] {
    CInterfacePtr<CItem> item;
    CInterfacePtr<IAssetInformation> tag;
    newRecord(item, tag);
    ASSERT_EQ(kcomSuccess, setText(tag, kText, "plain"));
    ASSERT_EQ(kcomSuccess, setText(tag, kOther, "in the language"));
    // Makes the text field claim that its values belong under kOther. As both fields are set, to
    // different texts, the stored value tells which field it was read from.
    SupportDouble support(supportOf(tag));
    support.languageField = kText;
    support.languageGUID = kOther;
    InformationDouble information(tag, &support, true);
    int result = 0;
    const CInterfacePtr<IPack> record = writtenRecord(&information, &result);
    ASSERT_EQ(1, result) << takeError();
    EXPECT_FALSE(fieldEntry(record, kText));
    const CInterfacePtr<IPack> entry = fieldEntry(record, kOther);
    // The value comes from kOther and not from the "plain" of kText: the GUID is swapped before
    // the value is read.
    EXPECT_EQ("in the language", stringIn(entry, "FVal"_4cc));
    EXPECT_EQ("Other in language 0", stringIn(entry, "FNam"_4cc)) << "the name of language 0 when the default has none";
    unsigned count = 0;
    EXPECT_EQ(kcomSuccess, nestedPack(record, "Flds"_4cc)->countItems(&count));
    unsigned withOther = 0;
    for (unsigned i = 0; i < count; ++i) {
      CInterfacePtr<IPack> candidate;
      _GUID id = NULL_GUID;
      nestedPack(record, "Flds"_4cc)->getIndPack(i, &candidate);
      // Adds 1 for each entry with that GUID. The catalog lists kOther too, so it is written
      // twice, once in place of kText and once for itself.
      withOther += candidate->getGUID("FID "_4cc, &id) == kcomSuccess && id == kOther;
    }
    EXPECT_EQ(1u, withOther) << "the field of that GUID rewrote the same entry";
  });
}

TEST_F(MetadataPacks, AFailingTypeQueryFailsTheWriteAndTheLookUpLeavingThePackAsItWas) {
  withCatalog([&] {
    CInterfacePtr<CItem> item;
    CInterfacePtr<IAssetInformation> tag;
    newRecord(item, tag);
    ASSERT_EQ(kcomSuccess, tag->setFieldIntegerValue(kCount, 4));
    SupportDouble support(supportOf(tag));
    support.failingType = kCount;
    InformationDouble information(tag, &support, true);
    // Starts at 1 so that the 0 checked below must come from the write.
    int result = 1;
    const CInterfacePtr<IPack> pack = writtenRecord(&information, &result);
    EXPECT_EQ(0, result);
    // The write failed before storing anything, so the pack has no keys at all, not even 'CMet'.
    EXPECT_EQ(std::vector<unsigned>{}, keyNumbers(pack));
    CMetadataPackUtils utils;
    _GUID id = kCount;
    unsigned type = 0;
    // The look-up asks for the type only if it gets a place to put it. With the pointer it meets
    // the failing query; with null, in the next call, it succeeds.
    EXPECT_EQ(0, utils.getRecordFieldInfo(&information, &id, nullptr, &type));
    EXPECT_EQ(1, utils.getRecordFieldInfo(&information, &id, nullptr, nullptr)) << "without asking the type";
  });
}

// ---- Categories

TEST_F(MetadataPacks, TheRecordsCategoriesAreStoredAsPathsAndReadBackAsThem) {
  withCatalog([&] {
    CMetadataPackUtils utils;
    CInterfacePtr<CItem> item;
    CInterfacePtr<IAssetInformation> tag;
    newRecord(item, tag);
    // This path is a category named "A:B" under "Top". The colon in the name is doubled to keep it
    // from being read as another level.
    ASSERT_EQ(kcomSuccess, setText(tag, g_fidCategories, "Top:A::B")) << takeError();
    const int leaf = category(tag, "Top:A::B");
    ASSERT_NE(0, leaf);
    // With the tree the path can be built from the top down. Without it there is only the
    // category's own name, which is still escaped, so "A:B" becomes "A::B".
    const struct {
      const char* what;
      bool withTree;
      const char* path;
    } cases[] = {
        {"with the tree", true, "Top:A::B"},
        {"without ICategoryList2, the escaped name alone", false, "A::B"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // Without a support of its own, the double uses the tag's, so the two cases differ in
      // nothing but the category tree.
      InformationDouble information(tag, nullptr, c.withTree);
      int result = 0;
      const CInterfacePtr<IPack> record = writtenRecord(&information, &result);
      ASSERT_EQ(1, result) << takeError();
      EXPECT_FALSE(fieldEntry(record, g_fidCategories)) << "never a field entry";
      EXPECT_FALSE(fieldEntry(record, g_fidAssetReference));
      CInterfacePtr<IPack> assignments = nestedPack(record, "RCtg"_4cc), assignment;
      unsigned count = 0;
      ASSERT_TRUE(assignments);
      EXPECT_EQ(kcomSuccess, assignments->countItems(&count));
      ASSERT_EQ(1u, count);
      ASSERT_EQ(kcomSuccess, assignments->getIndPack(0, &assignment));
      // The assignment holds the category's ID beside its path, and both are checked.
      int id = 0;
      EXPECT_EQ(kcomSuccess, assignment->getLong("CID "_4cc, &id));
      EXPECT_EQ(leaf, id);
      EXPECT_EQ(c.path, stringIn(assignment, "CNam"_4cc));
    }
    // The path read back assigns the same category to another record.
    InformationDouble information(tag, nullptr, true);
    CInterfacePtr<IPack> pack = newPack();
    ASSERT_EQ(1, utils.writeVelmoraMetadata(pack, kCatalogA.data(), unsigned(kCatalogA.size()), kRecord, &information));
    CInterfacePtr<CItem> other;
    CInterfacePtr<IAssetInformation> otherTag;
    newRecord(other, otherTag);
    ASSERT_EQ(1,
              utils.readVelmoraMetadata(viaXml(pack), kCatalogA.data(), unsigned(kCatalogA.size()), kRecord, otherTag))
        << takeError();
    // The other record had no categories, so the only one it has now was found through the stored
    // path.
    EXPECT_EQ(std::vector<int>{leaf}, assignedIn(otherTag));
  });
}

TEST(MetadataPackPaths, EscapeColonsDoublesEveryColon) {
  // This test runs without the fixture and has to start and end the string support itself. The
  // strings are temporaries in the loop and are gone before the end.
  ASSERT_EQ(1, xStringInit());
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {{"a:b", "a::b"}, {":x:", "::x::"}, {"", ""}, {"::", "::::"}, {"Top", "Top"}};
  // Each colon is doubled on its own, whatever its neighbours: "::" becomes "::::" and not a pair
  // that counts as escaped already.
  for (const auto& c : cases) EXPECT_EQ(c.escaped, escapeColons(CXString(c.text)).getUTF8String()) << c.text;
  xStringExit();
}

std::string categoryText(ICategoryInformation* categories, int id, const _GUID& field) {
  unsigned short* units = nullptr;
  if (categories->getFieldStringValue(id, field, &units) != kcomSuccess) return "<failed>";
  // A call may succeed and still give no text, which is read as "". A failing call gives
  // "<failed>", so the two can't be confused.
  const std::string text = units ? CXString(units).getUTF8String() : "";
  uStringDispose(units);
  return text;
}

TEST_F(MetadataPacks, CategoryEntriesKeepTheirFieldsAndReadBackAllButThosePlacingTheCategory) {
  withCatalog([&] {
    CMetadataPackUtils utils;
    CInterfacePtr<CItem> item;
    CInterfacePtr<IAssetInformation> tag;
    newRecord(item, tag);
    // The carriage return parts two paths, so this one value assigns both categories.
    ASSERT_EQ(kcomSuccess, setText(tag, g_fidCategories, "Top\rSecond")) << takeError();
    const int top = category(tag, "Top"), second = category(tag, "Second");
    CInterfacePtr<ICategoryInformation> categories;
    ASSERT_EQ(kcomSuccess, tag->QueryInterface(IID_ICategoryInformation, reinterpret_cast<void**>(&categories)));
    unsigned short* note = nullptr;
    ASSERT_EQ(1, CXString("a note").getNewUString(&note));
    ASSERT_EQ(kcomSuccess, categories->setFieldStringValue(top, kNote, note)) << takeError();
    uStringDispose(note);
    // The field is of the 64-bit type but is set through the integer setter. It has a value, so
    // its entry is written, though without 'FVal', as checked below.
    ASSERT_EQ(kcomSuccess, categories->setFieldIntegerValue(top, kCategoryBig, 5)) << takeError();

    CInterfacePtr<IPack> pack = newPack();
    // Unlike a record read, which accepts a pack without 'CMet', a category read fails on it.
    EXPECT_EQ(0, utils.readVelmoraCategoryMetadata(pack, kCatalogA.data(), unsigned(kCatalogA.size()), top, categories))
        << "a category read needs 'CMet'";
    uerResetError();
    ASSERT_EQ(1,
              utils.writeVelmoraCategoryMetadata(pack, kCatalogA.data(), unsigned(kCatalogA.size()), top, categories))
        << takeError();
    pack = viaXml(pack);
    // Category entries lie under 'RCtg' in the catalog entry, keyed by category ID, beside the
    // 'CRec' of the records.
    const CInterfacePtr<IPack> entry = nestedPack(nestedPack(catalogEntry(pack, 0), "RCtg"_4cc), unsigned(top));
    EXPECT_EQ(std::vector<unsigned>{"Flds"_4cc}, keyNumbers(entry));
    EXPECT_EQ("a note", stringIn(fieldEntry(entry, kNote), "FVal"_4cc));
    EXPECT_EQ("Top", stringIn(fieldEntry(entry, g_fidCategoryName), "FVal"_4cc)) << "written, never read";
    EXPECT_EQ((std::vector<unsigned>{"FID "_4cc, "FNam"_4cc, "FTyp"_4cc}), keyNumbers(fieldEntry(entry, kCategoryBig)))
        << "no 64-bit category values";
    EXPECT_EQ("<none>", stringIn(fieldEntry(entry, kNote), "DVal"_4cc));

    // Catalog B keeps another note for the same category.
    CInterfacePtr<CItem> otherItem;
    CInterfacePtr<IAssetInformation> otherTag;
    newRecord(otherItem, otherTag);
    CInterfacePtr<ICategoryInformation> otherCategories;
    ASSERT_EQ(kcomSuccess,
              otherTag->QueryInterface(IID_ICategoryInformation, reinterpret_cast<void**>(&otherCategories)));
    ASSERT_EQ(1, CXString("b note").getNewUString(&note));
    // Sets the note on the same category through another tag. Catalog A's entry was written before
    // that and keeps "a note", so the two entries now disagree.
    ASSERT_EQ(kcomSuccess, otherCategories->setFieldStringValue(top, kNote, note)) << takeError();
    uStringDispose(note);
    ASSERT_EQ(
        1, utils.writeVelmoraCategoryMetadata(pack, kCatalogB.data(), unsigned(kCatalogB.size()), top, otherCategories))
        << takeError();
    pack = viaXml(pack);

    // Another category takes the stored fields, the first catalog entry's
    // first, but keeps its name.
    ASSERT_EQ(1,
              utils.readVelmoraCategoryMetadata(pack, kCatalogA.data(), unsigned(kCatalogA.size()), second, categories))
        << takeError();
    // The pack has no entry for `second`, so the read falls back on all the category entries.
    // Catalog A's comes first, and its note wins over the one in B's.
    EXPECT_EQ("a note", categoryText(categories, second, kNote));
    // The stored name is "Top". Taking it over would rename the category, so the read has to leave
    // the name out.
    EXPECT_EQ("Second", categoryText(categories, second, g_fidCategoryName));

    int removed = 0;
    ASSERT_EQ(1,
              utils.removeVelmoraCategoryMetadata(pack, kCatalogA.data(), unsigned(kCatalogA.size()), top, &removed));
    EXPECT_EQ(1, removed);
    EXPECT_EQ((std::vector<std::string>{kCatalogB, kCatalogA}), referencesIn(pack)) << "A moved to the end";
    const CInterfacePtr<IPack> kept = nestedPack(catalogEntry(pack, 1), "RCtg"_4cc);
    // The entry is not dropped but moved from its ID to key 0, with its fields intact, and its
    // catalog entry is written again at the end of the list.
    EXPECT_EQ(std::vector<unsigned>{0}, keyNumbers(kept));
    EXPECT_EQ("a note", stringIn(fieldEntry(nestedPack(kept, 0), kNote), "FVal"_4cc));
  });
}

// ---- Removing and listing references

TEST_F(MetadataPacks, ARemovedRecordKeepsItsValuesUnderKeyZeroWhichNoReferenceNames) {
  // Shows what removal leaves behind. An entry taken out goes to key 0 of its catalog, where the
  // listing ignores it but a fallback read still finds it, and a later removal overwrites it.
  withCatalog([&] {
    CMetadataPackUtils utils;
    CInterfacePtr<IPack> pack = newPack();
    CInterfacePtr<IPack> references;
    ASSERT_EQ(1, utils.getRecordReferences(pack, nullptr, &references));
    // Starts at 99 so that the zero must have been written by the count.
    unsigned count = 99;
    EXPECT_EQ(kcomSuccess, references->countItems(&count));
    EXPECT_EQ(0u, count) << "no 'CMet': an empty list";
    const struct {
      const std::string* catalog;
      unsigned record;
      int count;
      const char* text;
    } written[] = {{&kCatalogA, kRecord, 7, nullptr}, {&kCatalogA, 9, 9, "nine"}, {&kCatalogB, kRecord, 17, nullptr}};
    for (const auto& w : written) {
      CInterfacePtr<CItem> item;
      CInterfacePtr<IAssetInformation> tag;
      newRecord(item, tag);
      ASSERT_EQ(kcomSuccess, tag->setFieldIntegerValue(kCount, w.count));
      if (w.text) {
        ASSERT_EQ(kcomSuccess, setText(tag, kText, w.text));
      }
      ASSERT_EQ(1,
                utils.writeVelmoraMetadata(pack, w.catalog->data(), unsigned(w.catalog->size()), int(w.record), tag));
    }
    pack = viaXml(pack);
    // Looks at `pack` afresh on each call and lists pairs of catalog reference and record ID, in
    // pack order.
    const auto referencesNow = [&] {
      std::vector<std::pair<std::string, int>> listed;
      CInterfacePtr<IPack> list;
      unsigned n = 0;
      EXPECT_EQ(1, utils.getRecordReferences(pack, nullptr, &list));
      if (!list) return listed;
      list->countItems(&n);
      for (unsigned i = 0; i < n; ++i) {
        CInterfacePtr<IPack> reference;
        int id = 0;
        EXPECT_EQ(kcomSuccess, list->getIndPack(i, &reference));
        EXPECT_EQ(kcomSuccess, reference->getLong("RcID"_4cc, &id));
        listed.emplace_back(referenceIn(reference), id);
      }
      return listed;
    };
    typedef std::vector<std::pair<std::string, int>> tListed;
    EXPECT_EQ((tListed{{kCatalogA, 7}, {kCatalogA, 9}, {kCatalogB, 7}}), referencesNow());

    // Removing record 7 moves A behind B and leaves A's keys as 9 and then 0. Repeating it, naming
    // an unknown catalog or naming key 0 finds nothing and changes nothing. Removing record 9 then
    // overwrites key 0, so the count kept there goes from 7 to 9.
    const struct {
      const char* what;
      const std::string* catalog;
      unsigned record;
      int removed;
      std::vector<std::string> order;
      std::vector<unsigned> keys;  // of A's 'CRec'
      int kept;                    // kCount of the key-0 entry, 0 for none
    } steps[] = {
        {"record 7 of A", &kCatalogA, kRecord, 1, {kCatalogB, kCatalogA}, {9, 0}, 7},
        {"record 7 of A again", &kCatalogA, kRecord, 0, {kCatalogB, kCatalogA}, {9, 0}, 7},
        {"an unknown catalog's", &kCatalogC, 9, 0, {kCatalogB, kCatalogA}, {9, 0}, 7},
        {"key 0 itself", &kCatalogA, 0, 0, {kCatalogB, kCatalogA}, {9, 0}, 7},
        {"record 9 replaces the key-0 entry", &kCatalogA, 9, 1, {kCatalogB, kCatalogA}, {0}, 9},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.what);
      // A separate copy from before the call, since the removal changes `pack` itself.
      const CInterfacePtr<IPack> before = viaXml(pack);
      int removed = -1;
      ASSERT_EQ(1, utils.removeVelmoraMetadata(pack, step.catalog->data(), unsigned(step.catalog->size()),
                                               int(step.record), &removed));
      EXPECT_EQ(step.removed, removed);
      if (!removed) {
        // Compares contents, so a call that removes nothing must not even reorder the entries.
        EXPECT_EQ(1, isSameRecordPack(before, pack)) << "nothing changed";
      }
      pack = viaXml(pack);
      EXPECT_EQ(step.order, referencesIn(pack));
      // A is at index 1 in every step, as the first removal put it behind B and the later ones
      // leave that order.
      const CInterfacePtr<IPack> records = nestedPack(catalogEntry(pack, 1), "CRec"_4cc);
      EXPECT_EQ(step.keys, keyNumbers(records));
      int kept = 0;
      EXPECT_EQ(kcomSuccess, fieldEntry(nestedPack(records, 0), kCount)->getLong("FVal"_4cc, &kept));
      EXPECT_EQ(step.kept, kept);
    }
    EXPECT_EQ((tListed{{kCatalogB, 7}}), referencesNow()) << "key 0 is never a reference";

    // The fallback still applies the removed record: B's record first,
    // then A's key 0, which alone has a text.
    CInterfacePtr<CItem> item;
    CInterfacePtr<IAssetInformation> tag;
    newRecord(item, tag);
    // A has an entry, but record 7 is no longer in it, so the read goes through all records. B
    // gives the count 17 first, the 9 under A's key 0 comes too late, and the text "nine" is taken
    // from there because B has none.
    ASSERT_EQ(1, utils.readVelmoraMetadata(pack, kCatalogA.data(), unsigned(kCatalogA.size()), kRecord, tag));
    EXPECT_EQ("17", textIn(item, kCount));
    EXPECT_EQ("nine", textIn(item, kText));
  });
}

}  // namespace
