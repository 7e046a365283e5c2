// The administrator's custom XMP field map, end to end: the built XMP
// filter plug-in in a private library folder, its "XMPCustomFields.xml"
// written there by the test, side-cars read through the session's filter
// manager into the real cataloger asset tag of a new local catalog whose
// fields carry names in two languages. Beside it, the field level of
// metadata packs that the map's values go through (CMetadataPackUtils.h),
// over the same tag.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLocaleDescriptor.h"
#include "CMetadataPackUtils.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IFilterMgr.h"
#include "IPlugInModule.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "ModuleIdentity.h"
#include "SubFilterClassIDs.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "assetstoremgr/AssetStoreMgrTestSupport.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "support/ItemText.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// {6B0E5C11-2D7A-4C4E-9A1B-0F3D5E7A9C01} and following: the catalog's own
// fields that the map fills.
constexpr _GUID field(unsigned n) {
  // The numbers differ just in the last byte, so n must be unique among the fields: field(1) ends
  // in 01 and field(10) in 0A. u8 keeps the low eight bits, so n has to stay below 256.
  return {0x6B0E5C11, 0x2D7A, 0x4C4E, {0x9A, 0x1B, 0x0F, 0x3D, 0x5E, 0x7A, 0x9C, u8(n)}};
}
const _GUID kShoot = field(1), kPeople = field(2), kRole = field(3), kNote = field(4), kFlag = field(5),
            kCount = field(6), kWhere = field(7), kWhen = field(8), kColour = field(9), kBig = field(10),
            kOnlyOther = field(11), kZero = field(12);

// sideCar binds this URI to the prefix s, and fieldOf writes it as the default Namespace of a map
// entry. The two must agree: a Field with the XPath "title" reaches s:title through the URI, not
// through the prefix.
constexpr char kTestNamespace[] = "http://example.org/ns/shoot/1.0/";

// One field to create. A null name means that addFields sets no external name in that language,
// which is how a field comes to be known in one language and not in another.
struct tCatalogField {
  const _GUID* id;
  unsigned type;
  // Names by language; the default language is the module's.
  const char* defaultName;
  const char* zeroName;
  const char* otherName;
};

// The module's default language and one other installed one.
unsigned otherLanguage() { return getModuleDefaultLanguage() == 2 ? 1 : 2; }

// Tests work inside withCatalog: the three members are filled there and emptied again before it
// returns, so newRecord and mapPath belong in its body. Each call builds a fresh session and
// catalog, while cases inside one call share them.
class XmpCustomFields : public AssetStoreMgrLocalesTest {
 protected:
  // The POSIX file store makes the accesses through which the plug-in
  // finds its map.
  XmpCustomFields() {
    // The store module is added to the list the base class already has, while the filter list is
    // replaced, which leaves the XMP import module as its single entry.
    m_storeModules.push_back(POSIX_FILE_STORE_MODULE);
    m_filterModules = {XMP_IMPORT_MODULE};
  }

  // Runs `body` in a session over the plug-in, with a new catalog of the
  // test fields.
  void withCatalog(const std::function<void(IAssetStoreMgr*, IFilterMgr*)>& body) {
    withSession({{"Photos", {}, {}, {}, {}, {}}}, false, [&](tSession& s) {
      // Paired with xStringExit at the end of this lambda. Everything that works with the catalog
      // runs between the two.
      ASSERT_EQ(1, xStringInit());
      const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Photos");
      CInterfacePtr<IFilterMgr> filters;
      // The filter manager is another interface of the store manager, not a separate object, so
      // reads made through it belong to the same session.
      ASSERT_EQ(kcomSuccess, manager->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filters)));
      const CInterfacePtr<IDatabaseClient> client = newLocalCatalog();
      ASSERT_TRUE(client);
      m_table = engineTableOf(client);
      addFields(client);
      ASSERT_EQ(1, CCatalog::newObject(client, &m_catalog)) << takeError();
      ASSERT_EQ(1, m_catalog->newRecordItemCollection(1, &m_records)) << takeError();
      body(manager, filters);
      // The fixture outlives the session, so its references are dropped here by hand, in the
      // reverse of the order in which they were taken: the records first, then the catalog, then
      // the table. Left to the fixture's destructor they would go after the session had ended.
      m_records = nullptr;
      m_catalog = nullptr;
      m_table = nullptr;
      xStringExit();
    });
  }

  // A new record's item and a tag over it, adding it.
  void newRecord(CItem** item, IAssetInformation** tag) {
    // The row is added straight to the engine table, and its ID is then looked up through the
    // record collection. The tag is built over this same item, so what a read sets in the tag can
    // be checked in the item.
    ASSERT_EQ(1, m_records->getItemByID(addAsset(m_table, "side.xmp"), item)) << takeError();
    ASSERT_EQ(1, CCatalogerAssetTag::newObject(CXString(), CXString(), m_catalog, *item, -1, kCatalogerAssetTagAdding,
                                               nullptr, nullptr, IID_IAssetInformation, reinterpret_cast<void**>(tag)))
        << takeError();
  }

  // The folder the plug-in was placed in, where its map belongs.
  std::string mapPath() const {
    // The library's file name is cut off at the last slash: "/tmp/a/Filters.so" would give
    // "/tmp/a/XMPCustomFields.xml". The path follows the private copy of the module, so it is
    // asked for inside the session.
    const std::string filters = placedModule("AssetStoreMgrFilters");
    return filters.substr(0, filters.rfind('/')) + "/XMPCustomFields.xml";
  }

  CInterfacePtr<ITable> m_table;
  CInterfacePtr<CCatalog> m_catalog;
  CInterfacePtr<CRecordItemCollection> m_records;

 private:
  void addFields(IDatabaseClient* client) {
    // The string list has to exist before the fields are made, because the type of "Colour" refers
    // to it by the name "Colours".
    CInterfacePtr<IStringListTable> colours;
    ASSERT_EQ(kcomSuccess, engineOf(client)->createStringListTable(CXString("Colours"), &colours)) << takeError();
    // The IDs are neither consecutive nor equal to the positions. Green is the second entry but
    // has ID 5, so a stored 5 can come from the ID and not from counting entries.
    for (const auto& [id, name] : {std::pair{3, "Red"}, {5, "Green"}}) {
      const CXString text(name);
      ASSERT_EQ(kcomSuccess, colours->appendEntryGivenID(getModuleDefaultLanguage(), &text, id)) << takeError();
    }
    // Three rows matter for the name lookup. "Shoot" has a default name and one in the other
    // language, kOnlyOther is named in the other language alone, and kZero in language 0 alone.
    // The remaining fields have just the default name.
    const tCatalogField fields[] = {
        {&kShoot, kFieldTypeString, "Shoot", nullptr, "Aufnahme"},
        {&kPeople, kFieldTypeString, "People", nullptr, nullptr},
        {&kRole, kFieldTypeString, "Role", nullptr, nullptr},
        {&kNote, kFieldTypeString, "Note", nullptr, nullptr},
        {&kFlag, kFieldTypeBoolean, "Flag", nullptr, nullptr},
        {&kCount, kFieldTypeInt32, "Count", nullptr, nullptr},
        {&kWhere, kFieldTypeReal, "Where", nullptr, nullptr},
        {&kWhen, kFieldTypeDate, "When", nullptr, nullptr},
        {&kColour, kFieldTypeStringEnum, "Colour", nullptr, nullptr},
        {&kBig, kFieldTypeInt64, "Big", nullptr, nullptr},
        {&kOnlyOther, kFieldTypeString, nullptr, nullptr, "Nur anders"},
        {&kZero, kFieldTypeString, nullptr, "Zero", nullptr},
    };
    CInterfacePtr<IFieldProperties> properties;
    ASSERT_EQ(kcomSuccess, m_table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
    for (const tCatalogField& f : fields) {
      unsigned id = 0;
      tFieldType type;
      type.type = f.type;
      // The enumeration is the one type here that needs a qualifier, the name of its string list.
      // The other fields keep the qualifier a new tFieldType has.
      if (f.type == kFieldTypeStringEnum) type.qualifier = CXString("Colours");
      // The engine hands out the numeric ID, and the next calls tie the name, type and GUID to it.
      // The GUID goes in twice, as text for the field's own name and as its global ID, so the
      // tests can address fields by GUID without knowing the number.
      ASSERT_EQ(kcomSuccess, m_table->makeNewFieldID(&id)) << takeError();
      ASSERT_EQ(kcomSuccess, m_table->createField(id, CXString(*f.id), type)) << takeError();
      ASSERT_EQ(kcomSuccess, properties->setGlobalID(id, *f.id)) << takeError();
      // Each name is paired with its language. If the default language is 1, "Aufnahme" is stored
      // under 2; if it is 2, "Aufnahme" is stored under 1, so it never takes the place of the
      // default name.
      for (const auto& [name, language] :
           {std::pair{f.defaultName, getModuleDefaultLanguage()}, {f.zeroName, 0u}, {f.otherName, otherLanguage()}}) {
        if (!name) continue;
        ASSERT_EQ(kcomSuccess, properties->setExternalName(id, CXString(name), language)) << takeError();
      }
    }
  }
};

// The side-car `name` of `folder` holding `properties`, as the manager's
// temporary asset.
CInterfacePtr<IAssetAccess> sideCar(IAssetStoreMgr* manager, const TestFolder& folder, const std::string& properties) {
  // The properties are placed unescaped inside the one rdf:Description, so they must be
  // well-formed XML and may use just the prefixes declared here: rdf, dc, photoshop, exif and s.
  // Each call writes "side.xmp" in the folder anew.
  const std::string path = folder.writeFile(
      "side.xmp",
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\""
      " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\""
      " xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" xmlns:s=\"" +
          std::string(kTestNamespace) + "\">" + properties + "</rdf:Description></rdf:RDF></x:xmpmeta>" +
          "<?xpacket end=\"w\"?>");
  CInterfacePtr<IDataStream> data;
  osFileSpec file(path.c_str());
  // The checks are EXPECT and not ASSERT because the function returns a value, and a fatal gtest
  // assertion can stand only in a function returning void.
  EXPECT_EQ(kcomSuccess, createFileStreamInstance(&file, 0, 0, &data));
  unsigned short* name = nullptr;
  EXPECT_EQ(0u, uStringNewFromCharString("side.xmp", &name));
  CInterfacePtr<IAssetAccess> asset;
  EXPECT_EQ(kcomSuccess, manager->createTempAssetAccessFromData(&name, data, nullptr, nullptr, nullptr, nullptr,
                                                                nullptr, nullptr, &asset));
  // The call above received the address of the pointer, so what is disposed is whatever the
  // variable holds now, after the call.
  uStringDispose(name);
  return asset;
}

// A map of `fields` (Field elements).
std::string mapOf(const std::string& fields, const char* root = "VelmoraXMPCustomFields", const char* version = "1") {
  // Root name and version are parameters so that a case can spoil one of them and leave the rest
  // of the map valid. The text goes in as it is, without XML escaping.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") + root + "><Version>" + version +
         "</Version><Fields>" + fields + "</Fields></" + root + ">";
}

// A null ns leaves the Namespace element out altogether, which is not the same as an empty one;
// the case of the walk that ends early depends on this. The selector, if there is one, follows the
// XPath inside the Field.
std::string fieldOf(const std::string& name, const std::string& path, const std::string& selector = "",
                    const char* ns = kTestNamespace) {
  return "<Field><Name>" + name + "</Name>" + (ns ? std::string("<Namespace>") + ns + "</Namespace>" : "") + "<XPath>" +
         path + "</XPath>" + selector + "</Field>";
}

// The packet of the map cases: a bag, an ordered list of names, and an
// ordered list of structures to choose from.
const char kPacket[] =
    "<dc:subject><rdf:Bag><rdf:li>bag item</rdf:li></rdf:Bag></dc:subject>"
    "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bo</rdf:li></rdf:Seq></dc:creator>"
    "<s:title>Harbour</s:title><s:place>Quay</s:place><s:done>True</s:done><s:frames>36</s:frames>"
    "<s:colour>Green</s:colour><s:big>12345678901</s:big><s:ratio>28/10</s:ratio>"
    "<s:when>2007-03-05T10:20:30</s:when>"
    "<s:crew><rdf:Seq>"
    "<rdf:li rdf:parseType=\"Resource\"><s:job>LEAD</s:job><s:medium>film</s:medium><s:who>Case only</s:who></rdf:li>"
    "<rdf:li rdf:parseType=\"Resource\"><s:job>lead</s:job><s:medium>tape</s:medium><s:who>One field</s:who></rdf:li>"
    "<rdf:li rdf:parseType=\"Resource\"><s:job>lead</s:job><s:medium>film</s:medium><s:who>Cleo</s:who></rdf:li>"
    "<rdf:li rdf:parseType=\"Resource\"><s:job>lead</s:job><s:medium>film</s:medium><s:who>Later</s:who></rdf:li>"
    "</rdf:Seq></s:crew>";

// Wraps the conditions an item has to meet and the path read inside the chosen item. Both may be
// empty: on the dc:creator list that selects the first item itself, "Ann".
std::string selectorOf(const std::string& entries, const std::string& path) {
  return "<spec><specList>" + entries + "</specList><XPath>" + path + "</XPath></spec>";
}

std::string entryOf(const char* element, const char* value) {
  return std::string("<specEntry><Element>") + element + "</Element><Value>" + value + "</Value></specEntry>";
}

// All cases share one session and one catalog, and each writes its own map and reads into its own
// record. A case can therefore pass only if the map is looked at again on each read instead of
// being kept from the first one.
TEST_F(XmpCustomFields, FillTheFieldsTheAdministratorMapsFromEveryRead) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string dc = "http://purl.org/dc/elements/1.1/";
  // Traced through s:crew: the first item has "LEAD", which differs in case, the second has "tape"
  // as its medium, and the third matches both entries and gives "Cleo". The fourth matches as well
  // but comes later, so "Later" must not appear.
  const std::string twoEntries = selectorOf(entryOf("job", "lead") + entryOf("medium", "film"), "who");
  struct tExpected {
    const _GUID* field;
    std::string text;
  };
  // The member more has a default that does nothing, so the loop can call it for each case without
  // asking whether one was given. It serves the values that are compared by number and not as
  // text.
  const struct {
    const char* what;
    std::string map;  // empty: no map file
    std::vector<tExpected> expected;
    std::function<void(CItem*)> more = [](CItem*) {};
  } cases[] = {
      {"the root name in another case",
       mapOf(fieldOf("Shoot", "title"), "velmoraxmpcustomfields"),
       {{&kShoot, "Harbour"}}},
      {"a version other than 1",
       mapOf(fieldOf("Shoot", "title"), "VelmoraXMPCustomFields", "1.0"),
       {{&kShoot, "<none>"}}},
      {"a field by its name in another installed language",
       mapOf(fieldOf("Aufnahme", "title")),
       {{&kShoot, "Harbour"}}},
      {"a field by its GUID", mapOf(fieldOf(CXString(kNote).getCharBuf(), "place")), {{&kNote, "Quay"}}},
      {"a braced name that is no GUID, looked up as a name",
       mapOf(fieldOf("{not a GUID", "title")),
       {{&kShoot, "<none>"}}},
      {"two Fields of one text field joined by CR",
       mapOf(fieldOf("Shoot", "title") + fieldOf("Shoot", "place")),
       {{&kShoot, "Harbour\rQuay"}}},
      {"an item selector on a bag gives nothing, on an ordered list it searches the items",
       mapOf(fieldOf("Shoot", "subject", selectorOf("", ""), dc.c_str()) +
             fieldOf("People", "creator", selectorOf("", ""), dc.c_str())),
       {{&kShoot, "<none>"}, {&kPeople, "Ann"}}},
      {"the first item whose two fields match exactly", mapOf(fieldOf("Role", "crew", twoEntries)), {{&kRole, "Cleo"}}},
      {"a missing property adds nothing and the walk goes on",
       mapOf(fieldOf("Shoot", "missing") + fieldOf("Note", "place")),
       {{&kShoot, "<none>"}, {&kNote, "Quay"}}},
      {"a Field without Namespace ends the walk, what came before stays",
       mapOf(fieldOf("Shoot", "title") + fieldOf("Note", "place", "", nullptr) + fieldOf("People", "place")),
       {{&kShoot, "Harbour"}, {&kNote, "<none>"}, {&kPeople, "<none>"}}},
      {"an unknown field is passed over",
       mapOf(fieldOf("Nobody", "title") + fieldOf("Note", "place")),
       {{&kNote, "Quay"}}},
      {"values of every type",
       mapOf(fieldOf("Flag", "done") + fieldOf("Count", "frames") + fieldOf("Colour", "colour") +
             fieldOf("Big", "big") + fieldOf("When", "when") + fieldOf("Where", "ratio")),
       {{&kColour, "5"}, {&kCount, "36"}},
       [](CItem* item) {
         // All four variables start at a value the checks refuse, so a getter that reports success
         // without writing fails the case. The packet's "True" becomes 1 and "28/10" becomes 2.8,
         // while 12345678901 is above the 32-bit limit of 4294967295 and shows that no half is
         // lost. For the date, the check is that one was stored, not which.
         int flag = 0;
         long long big = 0;
         double where = 0;
         unsigned when = 0;
         EXPECT_EQ(1, item->getBooleanValue(kFlag, &flag));
         EXPECT_EQ(1, flag);
         EXPECT_EQ(1, item->getInt64Value(kBig, &big));
         EXPECT_EQ(12345678901LL, big);
         EXPECT_EQ(1, item->getRealValue(kWhere, &where));
         EXPECT_DOUBLE_EQ(2.8, where);
         EXPECT_EQ(1, item->getDateValue(kWhen, &when));
         EXPECT_NE(0u, when);
       }},
      {"no map file", "", {{&kShoot, "<none>"}}},
      {"a map that does not parse", "<VelmoraXMPCustomFields><Version>1</Version><Fields>", {{&kShoot, "<none>"}}},
  };
  withCatalog([&](IAssetStoreMgr* manager, IFilterMgr* filters) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // The map of the case before must go first, or the case without a map file would still find
      // it. On the first round there may be nothing to remove, so the result is not looked at.
      std::remove(mapPath().c_str());
      // The stream is a temporary: it is closed, and so flushed, at the end of this statement,
      // before the read below opens the map.
      if (!c.map.empty()) std::ofstream(mapPath(), std::ios::binary) << c.map;
      CInterfacePtr<CItem> item;
      CInterfacePtr<IAssetInformation> tag;
      newRecord(&item, &tag);
      // The read has to succeed in each case, including those where the map is missing, has
      // another version or does not parse. Such a map costs the custom values and not the whole
      // read.
      ASSERT_EQ(kcomSuccess, filters->readAssetInformation(sideCar(manager, folder, kPacket), tag)) << takeError();
      unsigned error = 0;
      // A successful read must not leave an error behind either. The takeError above does not
      // disturb this, since gtest evaluates the streamed message only when the assertion fails.
      uerGetError(&error);
      EXPECT_EQ(0u, error) << "no error is left in the thread";
      for (const tExpected& expected : c.expected) {
        EXPECT_EQ(expected.text, textIn(item, *expected.field)) << CXString(*expected.field).getCharBuf();
      }
      c.more(item);
    }
  });
}

// The filter is called directly here instead of through the filter manager, with the tag set to a
// source of the test's own. The value must still arrive in the catalog's field, and afterwards the
// tag must name the test's source again.
TEST_F(XmpCustomFields, SetTheirValuesAsTheSideCarBridgeAndGiveTheCallerItsSourceBack) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  withCatalog([&](IAssetStoreMgr* manager, IFilterMgr* filters) {
    std::ofstream(mapPath(), std::ios::binary) << mapOf(fieldOf("Shoot", "title"));
    CInterfacePtr<CItem> item;
    CInterfacePtr<IAssetInformation> tag;
    newRecord(&item, &tag);
    CInterfacePtr<IAssetInformationSrc2> source;
    ASSERT_EQ(kcomSuccess, tag->QueryInterface(IID_IAssetInformationSrc2, reinterpret_cast<void**>(&source)));
    // {0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}: a caller of its own, whose
    // fields link to nothing of the catalog's.
    const _GUID caller = {0x0F1E2D3C, 0x4B5A, 0x6978, {0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0}};
    // The source is set with no field support, so the check after the read can tell a full
    // restoration, a matching GUID and a null support, from one that brings back the GUID alone.
    ASSERT_EQ(kcomSuccess, source->setInformationSource(caller, nullptr));
    CInterfacePtr<IPlugInModule> module;
    CInterfacePtr<IFilter1> xmp;
    ASSERT_EQ(kcomSuccess, filters->getFilterModuleByClassID(CLSID_XMPFilter, &module));
    ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IFilter1, reinterpret_cast<void**>(&xmp)));
    ASSERT_EQ(kcomSuccess, xmp->readAssetInformation(sideCar(manager, folder, kPacket), 0, tag));
    // Only the bridge's source writes the catalog's own field.
    EXPECT_EQ("Harbour", textIn(item, kShoot));
    // Starting from NULL_GUID makes the comparison with caller depend on what getInformationSource
    // writes.
    _GUID after = NULL_GUID;
    CInterfacePtr<IFieldSupport> support;
    ASSERT_EQ(kcomSuccess, source->getInformationSource(&after, &support));
    EXPECT_TRUE(after == caller);
    EXPECT_FALSE(support);
  });
}

// ---- The field level of metadata packs

CInterfacePtr<IPack> newPack(bool list = false) {
  // A list pack holds a sequence of items, as 'Flds' needs, and a record pack holds values under
  // keys, as an entry needs.
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, list ? createListPackInstance(&pack) : createRecPackInstance(&pack));
  return pack;
}

// A record entry whose 'Flds' holds one field entry per `fill`.
CInterfacePtr<IPack> recordEntry(const std::vector<std::function<void(IPack*)>>& fills) {
  // Each entry is filled before it is appended, and the list is complete before it is put under
  // 'Flds', so the result is the same whether a pack copies what it is given or refers to it.
  CInterfacePtr<IPack> record = newPack(), fields = newPack(true);
  for (const auto& fill : fills) {
    CInterfacePtr<IPack> entry = newPack();
    fill(entry);
    EXPECT_EQ(kcomSuccess, fields->appendPack(entry));
  }
  EXPECT_EQ(kcomSuccess, record->putPack("Flds"_4cc, fields));
  return record;
}

std::function<void(IPack*)> byID(const _GUID& id, const std::function<void(IPack*)>& value) {
  // Capturing by copy matters: id and value are references, often to temporaries of the call, and
  // the function returned is run later by recordEntry.
  return [=](IPack* entry) {
    entry->putGUID("FID "_4cc, id);
    value(entry);
  };
}

std::function<void(IPack*)> byName(const char* name, const std::function<void(IPack*)>& value) {
  // Here the copy is of the pointer, not of the characters, so name must live until recordEntry
  // has run the function. String literals do.
  return [=](IPack* entry) {
    entry->putString("FNam"_4cc, CXString(name));
    value(entry);
  };
}

// A tag that is its own information source, so that the catalog's fields
// are named directly.
void beOwnSource(IAssetInformation* tag) {
  CInterfacePtr<IAssetInformationSrc2> source;
  CInterfacePtr<IFieldSupport> own;
  ASSERT_EQ(kcomSuccess, tag->QueryInterface(IID_IAssetInformationSrc2, reinterpret_cast<void**>(&source)));
  ASSERT_EQ(kcomSuccess, tag->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&own)));
  // Must come before readRecordFieldValues. The tag's own field support serves as the support of
  // its source, so a GUID in a pack is taken as the GUID of a catalog field.
  ASSERT_EQ(kcomSuccess, source->setInformationSource(CLSID_XMPFilter, own));
}

// The lookup takes a GUID, a name or both and gives back the GUID and type of the field found.
// With both present the GUID decides: kFlag together with the name "Shoot" finds the Boolean field
// and not the text field.
TEST_F(XmpCustomFields, MetadataPacksFindFieldsByGUIDOrByNameInTheInstalledLanguages) {
  withCatalog([&](IAssetStoreMgr*, IFilterMgr*) {
    CInterfacePtr<CItem> item;
    CInterfacePtr<IAssetInformation> tag;
    newRecord(&item, &tag);
    CMetadataPackUtils utils;
    const struct {
      const char* what;
      _GUID id;
      const char* name;
      const _GUID* found;  // null: no field
      unsigned type;
    } cases[] = {
        {"by GUID", kWhere, nullptr, &kWhere, kFieldTypeReal},
        {"by GUID before a name", kFlag, "Shoot", &kFlag, kFieldTypeBoolean},
        {"by the default language's name", NULL_GUID, "Shoot", &kShoot, kFieldTypeString},
        {"by the name of language 0", NULL_GUID, "Zero", &kZero, kFieldTypeString},
        {"by another installed language's name", NULL_GUID, "Nur anders", &kOnlyOther, kFieldTypeString},
        {"names are compared exactly", NULL_GUID, "shoot", nullptr, 0},
        {"an unknown name", NULL_GUID, "Nobody", nullptr, 0},
        {"neither GUID nor name", NULL_GUID, nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // A copy, because the lookup writes the GUID it finds into it. For a lookup by name it
      // starts as NULL_GUID and must end as the field's own GUID.
      _GUID id = c.id;
      CXString name(c.name ? c.name : "");
      unsigned type = 99;
      // A case without a name passes a null pointer and not an empty string. After a failed lookup
      // the two outputs are not examined, so nothing is promised about them.
      EXPECT_EQ(c.found ? 1 : 0, utils.getRecordFieldInfo(tag, &id, c.name ? &name : nullptr, &type));
      if (!c.found) continue;
      EXPECT_TRUE(id == *c.found);
      EXPECT_EQ(c.type, type);
    }
  });
}

TEST_F(XmpCustomFields, MetadataPacksSetTheValuesOfEveryTypeIntoTheRecord) {
  withCatalog([&](IAssetStoreMgr*, IFilterMgr*) {
    CMetadataPackUtils utils;
    const auto text = [](const char* value) {
      return [=](IPack* entry) { entry->putString("FVal"_4cc, CXString(value)); };
    };
    CInterfacePtr<CItem> item;
    CInterfacePtr<IAssetInformation> tag;
    newRecord(&item, &tag);
    beOwnSource(tag);
    // "Shoot" is set twice, first by name and then by GUID, and the later entry replaces the
    // earlier one. This differs from the XMP map, where two Fields of one text field are joined by
    // CR.
    ASSERT_EQ(1, utils.readRecordFieldValues(
                     recordEntry({
                         byName("Shoot", text("by name")),
                         byID(kShoot, text("by GUID")),
                         byName("Flag", [](IPack* entry) { entry->putBool("FVal"_4cc, 1); }),
                         byID(kCount, [](IPack* entry) { entry->putLong("FVal"_4cc, 36); }),
                         byID(kWhere, [](IPack* entry) { entry->putDouble("FVal"_4cc, 52.5); }),
                         byID(kWhen, [](IPack* entry) { entry->putLong("FVal"_4cc, 1173090030); }),
                         byID(kColour, [](IPack* entry) { entry->putLong("FVal"_4cc, 3); }),
                         byID(kBig, [](IPack* entry) { entry->putUInt64("FVal"_4cc, 12345678901ULL); }),
                     }),
                     tag));
    EXPECT_EQ("by GUID", textIn(item, kShoot));
    int flag = 0;
    double where = 0;
    unsigned when = 0;
    long long big = 0;
    EXPECT_EQ(1, item->getBooleanValue(kFlag, &flag));
    EXPECT_EQ(1, flag);
    EXPECT_EQ("36", textIn(item, kCount));
    EXPECT_EQ(1, item->getRealValue(kWhere, &where));
    EXPECT_DOUBLE_EQ(52.5, where);
    EXPECT_EQ(1, item->getDateValue(kWhen, &when));
    EXPECT_EQ(1173090030u, when);
    EXPECT_EQ("3", textIn(item, kColour)) << "the enumeration's value ID";
    EXPECT_EQ(1, item->getInt64Value(kBig, &big));
    EXPECT_EQ(12345678901LL, big);

    // An enumeration named by its text, a 64-bit value stored as a long.
    CInterfacePtr<CItem> other;
    // A second record, so that the values stored in the first one cannot satisfy these checks.
    CInterfacePtr<IAssetInformation> otherTag;
    newRecord(&other, &otherTag);
    beOwnSource(otherTag);
    // "Green" is looked up in the string list and stored as its ID 5. The long -5 must keep its
    // sign when widened to 64 bits; filled up with zeros it would read 4294967291.
    EXPECT_EQ(
        1, utils.readRecordFieldValues(recordEntry({byID(kColour, text("Green")),
                                                    byID(kBig, [](IPack* entry) { entry->putLong("FVal"_4cc, -5); })}),
                                       otherTag));
    EXPECT_EQ("5", textIn(other, kColour));
    EXPECT_EQ(1, other->getInt64Value(kBig, &big));
    EXPECT_EQ(-5, big);

    // Values of the wrong item type, or none, fail the read.
    for (const auto& wrong : {byID(kNote, [](IPack* entry) { entry->putLong("FVal"_4cc, 7); }),
                              byID(kWhere, [](IPack* entry) { entry->putLong("FVal"_4cc, 7); }),
                              byID(kFlag, text("True")), byName("Role", [](IPack*) {})}) {
      EXPECT_EQ(0, utils.readRecordFieldValues(recordEntry({wrong}), otherTag));
    }
    EXPECT_EQ(0, utils.readRecordFieldValues(newPack(), otherTag)) << "no 'Flds'";
  });
}

}  // namespace
