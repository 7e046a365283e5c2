// The field definitions of a table entry (TableRecFields.h): new field IDs
// never come back, names are made unique ignoring case, external names and
// their language-0 default, the older list form of the field list, types
// and lookups by global identifier.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CGUIDUtils.h"
#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "schema/TableRecFields.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

namespace {

// Runs CTableRecFields over record packs that play the part of a table entry, and reads the
// outcome back through the same object, through a second one, or from the pack itself. A test
// starts from an empty entry made by newEntry and shares no state with the others. Calls answer 1
// for success and 0 for failure; a lookup with a found flag still answers 1 when there is nothing
// to find. Some tests change the entry behind the object and then make a new CTableRecFields,
// which has to work from the entry as it then stands.
constexpr unsigned kGen0 = "Gen0"_4cc;

// Uses EXPECT because gtest's fatal ASSERT macros need a function that returns void; after a
// failure the test therefore carries on with whatever pointer it got.
CInterfacePtr<IPack> newEntry() {
  CInterfacePtr<IPack> entry;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&entry));
  return entry;
}

tFieldType typeOf(u32 code, const char* qualifier = "") { return tFieldType{code, qualifier}; }

std::string nameOf(CTableRecFields& fields, unsigned id) {
  CXString name;
  EXPECT_EQ(1, fields.getField(id, &name, nullptr)) << takeError();
  return name.getCharBuf();
}

unsigned newID(CTableRecFields& fields) {
  unsigned id = 0;
  EXPECT_EQ(1, fields.makeNewFieldID(&id)) << takeError();
  return id;
}

TEST(TableRecFieldsTest, NewIDsNeverComeBack) {
  CInterfacePtr<IPack> entry = newEntry();
  CTableRecFields fields(entry);
  const unsigned first = newID(fields);
  EXPECT_EQ(kGen0, first);
  ASSERT_EQ(1, fields.createField(first, "Title", typeOf(0)));
  ASSERT_EQ(1, fields.deleteField(first));
  // The entry holds no field at this point, yet kGen0 is not offered again: deleting a field does
  // not release its ID.
  EXPECT_EQ(kGen0 + 1, newID(fields));
  // An ID is reserved when it is handed out, with or without a field.
  EXPECT_EQ(kGen0 + 2, newID(fields));
}

TEST(TableRecFieldsTest, UsedIDsComeFromTheFieldsWhenTheListIsMissing) {
  CInterfacePtr<IPack> entry = newEntry();
  {
    // The inner scope ends this object before the entry is changed by hand below, so the IDs are
    // then worked out by a new object.
    CTableRecFields fields(entry);
    ASSERT_EQ(1, fields.addField(kGen0, "A", typeOf(0)));
    ASSERT_EQ(1, fields.addField(kGen0 + 2, "C", typeOf(0)));
  }
  ASSERT_EQ(kcomSuccess, entry->deleteItem("UsdF"_4cc));
  CTableRecFields fields(entry);
  // Without 'UsdF' the IDs in use are those of the two fields, kGen0 and kGen0 + 2. The gap kGen0
  // + 1 is handed out first, then kGen0 + 2 is skipped because "C" has it.
  EXPECT_EQ(kGen0 + 1, newID(fields));
  EXPECT_EQ(kGen0 + 3, newID(fields));
}

TEST(TableRecFieldsTest, NamesAreMadeUniqueIgnoringCase) {
  const std::string forty = "A field name of exactly forty characters";
  ASSERT_EQ(40u, forty.size());
  // A name is stored with at most 31 characters. When a number must follow, the text is cut to 27
  // first, so the last case gives 27 + 2 = 29 characters.
  const std::string first31 = forty.substr(0, 31);
  // The order of the rows matters, since a row collides with names stored by earlier ones. An
  // empty name becomes "Field", and its repeats are numbered from 0. "TITLE" clashes with "Title"
  // but keeps its own capitals in "TITLE 0".
  struct tCase {
    std::string name;
    std::string stored;
  } cases[] = {
      {"", "Field"},
      {"", "Field 0"},
      {"", "Field 1"},
      {"Title", "Title"},
      {"TITLE", "TITLE 0"},
      {forty, first31},
      {forty, forty.substr(0, 27) + " 0"},
  };
  CInterfacePtr<IPack> entry = newEntry();
  CTableRecFields fields(entry);
  for (const tCase& c : cases) {
    const unsigned id = newID(fields);
    ASSERT_EQ(1, fields.createField(id, c.name.c_str(), typeOf(0))) << takeError();
    EXPECT_EQ(c.stored, nameOf(fields, id)) << c.name;
  }
  uerResetError();
  // The first row of the loop already took kGen0, so this fails because of the ID; the name
  // "Again" is still free.
  EXPECT_EQ(0, fields.createField(kGen0, "Again", typeOf(0)));
  EXPECT_EQ(8027u, takeError());
}

TEST(TableRecFieldsTest, ExternalNamesAndTheirDefault) {
  CInterfacePtr<IPack> entry = newEntry();
  CTableRecFields fields(entry);
  ASSERT_EQ(1, fields.createField(kGen0, "Title", typeOf(0)));
  CXString name;
  int found = -1;
  ASSERT_EQ(1, fields.getExternalName(kGen0, 0, &name, &found));
  EXPECT_STREQ("Title", name.getCharBuf());
  EXPECT_EQ(1, found);
  // Language 9 has no name of its own. The call still succeeds and supplies the language-0 name,
  // and found = 0 is the one sign that it is a substitute.
  ASSERT_EQ(1, fields.getExternalName(kGen0, 9, &name, &found));
  EXPECT_STREQ("Title", name.getCharBuf());
  EXPECT_EQ(0, found);

  // A field without a language-0 name gets one with its first external name.
  CInterfacePtr<IPack> names;
  ASSERT_EQ(kcomSuccess, createListPackInstance(&names));
  CInterfacePtr<IPack> field;
  ASSERT_EQ(1, fields.addField(kGen0 + 1, "Bare", typeOf(0)));
  ASSERT_EQ(1, fields.getFieldsProperties(&field));
  CInterfacePtr<IPack> bare;
  ASSERT_EQ(kcomSuccess, field->getPack(kGen0 + 1, &bare));
  // An empty list under 'FENm' strips the field of its external names, language 0 included. The
  // changed packs are then put back level by level, field into field list and field list into
  // entry, so that the next reader finds them.
  ASSERT_EQ(kcomSuccess, bare->putPack("FENm"_4cc, names));
  ASSERT_EQ(kcomSuccess, field->putPack(kGen0 + 1, bare));
  ASSERT_EQ(kcomSuccess, entry->putPack("Flis"_4cc, field));
  CTableRecFields reread(entry);
  ASSERT_EQ(1, reread.setExternalName(kGen0 + 1, "Titel", 7));
  ASSERT_EQ(1, reread.getExternalName(kGen0 + 1, 0, &name, &found));
  EXPECT_STREQ("Titel", name.getCharBuf());
  EXPECT_EQ(1, found);
  CInterfacePtr<IPack> byLanguage;
  unsigned language = 7;
  // The language goes in as 7 and is checked afterwards, since the parameter is passed by address
  // and a fallback to another language would show there.
  ASSERT_EQ(1, reread.getFieldProperties(kGen0 + 1, nullptr, nullptr, nullptr, nullptr, &language, &name,
                                         &byLanguage, nullptr));
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, byLanguage->countItems(&count));
  // Two names from a single setExternalName call: the one for language 7 and the one added for
  // language 0.
  EXPECT_EQ(2u, count);
  EXPECT_EQ(7u, language);
}

TEST(TableRecFieldsTest, ListFormIsTurnedIntoTheRecordForm) {
  CInterfacePtr<IPack> recordForm = newEntry();
  {
    CTableRecFields fields(recordForm);
    // The IDs are created in falling order, +5 before +3, so the comparison below also covers the
    // order in which the two forms list their fields.
    ASSERT_EQ(1, fields.createField(kGen0 + 5, "Second", typeOf(2)));
    ASSERT_EQ(1, fields.createField(kGen0 + 3, "First", typeOf(7, "Colours")));
  }
  CInterfacePtr<IPack> list;
  ASSERT_EQ(kcomSuccess, createListPackInstance(&list));
  CInterfacePtr<IPack> fieldList;
  ASSERT_EQ(kcomSuccess, recordForm->getPack("Flis"_4cc, &fieldList));
  for (unsigned i = 0; i < 2; ++i) {
    unsigned key = 0;
    CInterfacePtr<IPack> field;
    ASSERT_EQ(kcomSuccess, fieldList->getIndKey(i, &key));
    ASSERT_EQ(kcomSuccess, fieldList->getPack(key, &field));
    // appendPack takes no key, so in the list form a field's ID has to come from the field pack
    // itself.
    ASSERT_EQ(kcomSuccess, list->appendPack(field));
  }
  CInterfacePtr<IPack> listForm = newEntry();
  ASSERT_EQ(kcomSuccess, listForm->putPack("Flis"_4cc, list));

  CTableRecFields fields(listForm);
  int count = 0;
  ASSERT_EQ(1, fields.countFields(&count)) << takeError();
  ASSERT_EQ(2, count);
  for (int i = 0; i < count; ++i) {
    unsigned id = 0, expected = 0;
    CXString name, expectedName;
    tFieldType type, expectedType;
    ASSERT_EQ(1, fields.getIndField(i, &id, &name, &type));
    ASSERT_EQ(1, CTableRecFields(recordForm).getIndField(i, &expected, &expectedName, &expectedType));
    EXPECT_EQ(expected, id);
    EXPECT_TRUE(name == expectedName);
    EXPECT_EQ(expectedType.type, type.type);
    EXPECT_TRUE(type.qualifier == expectedType.qualifier);
  }
  CInterfacePtr<IPack> stored;
  unsigned storedType = 0;
  // The calls on the list form were a count and reads by index, yet the entry now holds 'Flis' as
  // a 'reco' pack: reading is enough to have the conversion stored.
  ASSERT_EQ(kcomSuccess, listForm->getPack("Flis"_4cc, &stored));
  ASSERT_EQ(kcomSuccess, stored->getType(&storedType));
  EXPECT_EQ("reco"_4cc, storedType);
}

TEST(TableRecFieldsTest, TypesAndDateFields) {
  CInterfacePtr<IPack> entry = newEntry();
  CTableRecFields fields(entry);
  ASSERT_EQ(1, fields.addField(kGen0, "Created", typeOf(4)));
  // Type 10 without a qualifier reads back as type 5, while the next field, with a qualifier,
  // keeps type 10.
  ASSERT_EQ(1, fields.addField(kGen0 + 1, "Sub", typeOf(10, "")));
  ASSERT_EQ(1, fields.addField(kGen0 + 2, "Rows", typeOf(10, "Rows table")));
  ASSERT_EQ(1, fields.addField(kGen0 + 3, "Modified", typeOf(4)));
  tFieldType type;
  ASSERT_EQ(1, fields.getField(kGen0 + 1, nullptr, &type));
  EXPECT_EQ(5u, type.type);
  ASSERT_EQ(1, fields.getField(kGen0 + 2, nullptr, &type));
  EXPECT_EQ(10u, type.type);
  EXPECT_STREQ("Rows table", type.qualifier.getCharBuf());
  CStdSet<unsigned> dates;
  ASSERT_EQ(1, fields.getDateFields(&dates));
  EXPECT_EQ(2u, dates.size());
  EXPECT_TRUE(dates.contains(kGen0 + 3));
}

TEST(TableRecFieldsTest, GlobalIdentifiersAndLanguageFields) {
  const _GUID base = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
  const _GUID other = {0x44444444, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
  CInterfacePtr<IPack> entry = newEntry();
  CTableRecFields fields(entry);
  ASSERT_EQ(1, fields.addField(kGen0, "Plain", typeOf(0)));
  ASSERT_EQ(1, fields.addField(kGen0 + 1, "German", typeOf(0)));
  ASSERT_EQ(1, fields.setGlobalID(kGen0, other));
  ASSERT_EQ(1, fields.setGlobalID(kGen0 + 1, base));
  CInterfacePtr<IPack> properties;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&properties));
  ASSERT_EQ(kcomSuccess, properties->putLong("MlFT"_4cc, 1));
  ASSERT_EQ(kcomSuccess, properties->putLong("Lang"_4cc, 3));
  // With 'MlFT' set and 'Lang' 3, the field answers to two identifiers: its own, base, and the one
  // derived from base and language 3.
  ASSERT_EQ(1, fields.setFieldAdditionalProperties(kGen0 + 1, properties));
  _GUID derived = {};
  ASSERT_EQ(1, CGUIDUtils::createLanguageFieldUID(base, 3, &derived));

  struct tCase {
    _GUID guid;
    int found;
    unsigned id;
  } cases[] = {{other, 1, kGen0}, {base, 1, kGen0 + 1}, {derived, 1, kGen0 + 1}, {NULL_GUID, 0, 0}};
  for (const tCase& c : cases) {
    unsigned id = 0;
    int found = -1;
    ASSERT_EQ(1, fields.getByGlobalID(c.guid, &id, &found));
    EXPECT_EQ(c.found, found);
    // The ID is compared for hits alone; for NULL_GUID the table's 0 is just a filler.
    if (c.found) {
      EXPECT_EQ(c.id, id);
    }
  }
  uerResetError();
  unsigned id = 0;
  // The same unknown identifier that getByGlobalID answers with found = 0 is an error here, 8028,
  // because this call has no found flag.
  EXPECT_EQ(0, fields.getFieldProperties(NULL_GUID, &id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(8028u, takeError());
  int has = -1;
  _GUID guid = {};
  EXPECT_EQ(1, fields.getGlobalID(0xFFFFFFFC, &guid, &has));
  EXPECT_EQ(0, has);
}

}  // namespace
