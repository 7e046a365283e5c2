// The catalog's field support for plug-ins (CCatalogFieldSupport.h) over
// the layouts of a real local catalog, whose fields are changed through
// the engine. Each case runs in a child process.

#include "CCatalogFieldSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CAppEnv.h"
#include "CFieldDefinition.h"
#include "CGUIDUtils.h"
#include "CLayout.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "IDatabase.h"
#include "ITable.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "uStringUtils.h"

namespace {

// Compares the answers of a field support object with those of the layouts and field definitions
// of the same catalog. Each case builds a FieldSupportScope, which opens the catalog, makes the
// object for the records table and also asks it for IFieldSupport5. Where a case needs further
// fields, it creates them through the engine's table and then queries the object that already
// exists. Expected values are mostly read from the layout at run time, so the cases do not depend
// on the exact set of fields.
constexpr tResultCode kFieldSupportFailed = kcomFailure;

// This GUID and the next differ in their last byte alone. A case that needs one of them as a field
// creates it first; AnUnknownFieldFails relies on this one not being there.
const _GUID kCaption = {0x6C1D0E2F, 0x3A4B, 0x4C5D, {0x8E, 0x9F, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x01}};
const _GUID kVersions = {0x6C1D0E2F, 0x3A4B, 0x4C5D, {0x8E, 0x9F, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x02}};

// A local catalog and a field support of its records table for an
// environment without managers.
struct FieldSupportScope : LocalCatalogScope {
  // The base opens the catalog before the members are set up, so `client` is ready for
  // engineTable. The reference added to `env` is the one the destructor gives back.
  FieldSupportScope() : env(new CAppEnv), table(engineTable(client)) {
    env->AddRef();
    // The class library's own calls report success as 1, the interface methods as kcomSuccess; the
    // expectations in this file follow that split.
    EXPECT_EQ(1, CCatalogFieldSupport::newObject(env, catalog, kLayoutTableRecords, IID_IFieldSupport,
                                                 reinterpret_cast<void**>(&support)))
        << takeError();
    // GoogleTest's ASSERT macros cannot be used in a constructor, so a failure is just recorded
    // here. Each case therefore checks the pointer it needs before using it.
    if (support) {
      EXPECT_EQ(kcomSuccess, support->QueryInterface(IID_IFieldSupport5, reinterpret_cast<void**>(&support5)));
    }
  }
  // The interface pointers are cleared by hand because members are destroyed after the
  // destructor's body. Without that, the field support would be released after the environment it
  // was made with.
  ~FieldSupportScope() {
    support5 = nullptr;
    support = nullptr;
    env->Release();
  }

  // The layout's field GUIDs of `table` (without language fields) in
  // ascending order.
  std::vector<std::string> layoutFields(const char* name = "AssetRecords") {
    // Asks the catalog for the layout on every call, so fields added in the meantime are part of
    // the result, unlike in a field support object that has already indexed its fields.
    CInterfacePtr<CLayout> layout;
    CStdSet<_GUID> uids;
    EXPECT_EQ(1, catalog->getLayout(CXString(name), &layout)) << takeError();
    EXPECT_EQ(1, layout->getFieldUIDs(0, &uids));
    std::vector<std::string> texts;
    CStdSet<_GUID>::CIterator it;
    uids.iterator(&it);
    _GUID uid = {};
    while (it.next(&uid)) texts.push_back(utf8Of(CXString(uid)));
    return texts;
  }

  CAppEnv* env;
  CInterfacePtr<ITable> table;
  CInterfacePtr<IFieldSupport> support;
  CInterfacePtr<IFieldSupport5> support5;
};

// Keeps the order of the indexes, so comparing two results checks the order as well as the
// contents.
std::vector<std::string> indexedFields(IFieldSupport* support) {
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, support->countFields(&count));
  std::vector<std::string> texts;
  for (unsigned index = 0; index < count; ++index) {
    _GUID uid = {};
    EXPECT_EQ(kcomSuccess, support->getIndFieldID(index, &uid));
    texts.push_back(utf8Of(CXString(uid)));
  }
  return texts;
}

// Takes over the buffer: the text is converted first and the units are disposed of afterwards. The
// caller's pointer is dangling from then on and must not be passed in again.
std::string textOf(unsigned short* units) {
  const std::string text = utf8Of(CXString(units));
  uStringDispose(units);
  return text;
}

}  // namespace

// The fields are indexed once, in ascending GUID order: a field added
// later is found by the lookups but not counted by the same object.
TEST(CatalogFieldSupport, FieldsAreIndexedOnceInAscendingOrder) {
  inChildProcess([] {
    FieldSupportScope scope;
    ASSERT_TRUE(scope.support);
    // Has to come before the field is added, as this is the use that makes the object index its
    // fields.
    const std::vector<std::string> before = indexedFields(scope.support);
    EXPECT_EQ(scope.layoutFields(), before);
    _GUID past = {};
    // With n fields the valid indexes are 0 to n - 1, so the count itself is the first one that
    // must fail.
    EXPECT_EQ(kFieldSupportFailed, scope.support->getIndFieldID(unsigned(before.size()), &past));
    // Drops the error of the expected failure, so that it cannot turn up in the message of a later
    // check.
    uerResetError();
    addEngineField(scope.table, kCaption);
    // Starts at a value other than the expected one, so that the check shows the call has written
    // it.
    unsigned type = 99;
    EXPECT_EQ(kcomSuccess, scope.support->getFieldType(kCaption, &type)) << takeError();
    EXPECT_EQ(unsigned(kFieldTypeString), type);
    EXPECT_EQ(before, indexedFields(scope.support));
    CInterfacePtr<IFieldSupport> fresh;
    ASSERT_EQ(1, CCatalogFieldSupport::newObject(scope.env, scope.catalog, kLayoutTableRecords, IID_IFieldSupport,
                                                 reinterpret_cast<void**>(&fresh)));
    // A new object indexes the fields afresh and sees exactly one more, which proves that the old
    // count came from the old object and not from the catalog.
    EXPECT_EQ(before.size() + 1, indexedFields(fresh).size());
  });
}

TEST(CatalogFieldSupport, AnUnknownFieldFails) {
  inChildProcess([] {
    FieldSupportScope scope;
    ASSERT_TRUE(scope.support);
    unsigned type = 0;
    EXPECT_EQ(kFieldSupportFailed, scope.support->getFieldType(kCaption, &type));
    EXPECT_EQ(146u, takeError());
  });
}

// A name is handed out only in a language the field has one in.
TEST(CatalogFieldSupport, ANameIsGivenOnlyInALanguageThatHasOne) {
  inChildProcess([] {
    FieldSupportScope scope;
    ASSERT_TRUE(scope.support);
    // Starts at -1, so the 0 expected below must have been written by the call.
    int found = -1;
    unsigned short* name = nullptr;
    // A missing name is not a failure: the call succeeds and reports it through `found` and a null
    // pointer.
    EXPECT_EQ(kcomSuccess, scope.support->getFieldName(g_fidRecordName, 4711, &found, &name)) << takeError();
    EXPECT_EQ(0, found);
    EXPECT_EQ(nullptr, name);
    CInterfacePtr<CLayout> layout;
    CInterfacePtr<CFieldDefinition> definition;
    ASSERT_EQ(1, scope.catalog->getLayout(CXString("AssetRecords"), &layout));
    ASSERT_EQ(1, layout->getFieldDefinition(g_fidRecordName, &definition));
    for (unsigned language : {0u, 1u}) {
      CXString expected;
      int has = 0;
      ASSERT_EQ(1, definition->getName(language, &expected, &has));
      // A language without a name was covered above; here the definition decides which languages
      // have text to compare.
      if (!has) continue;
      EXPECT_EQ(kcomSuccess, scope.support->getFieldName(g_fidRecordName, language, &found, &name));
      EXPECT_EQ(1, found);
      ASSERT_NE(nullptr, name);
      EXPECT_EQ(utf8Of(expected), textOf(name));
      // textOf has disposed of the buffer. Without the reset, the stale pointer would satisfy the
      // null check of the next language even if the call wrote nothing.
      name = nullptr;
    }
  });
}

// The values of a string-enumeration field, by index; the index at the
// count fails.
TEST(CatalogFieldSupport, StringEnumerationValuesAreIndexed) {
  inChildProcess([] {
    FieldSupportScope scope;
    ASSERT_TRUE(scope.support);
    unsigned count = 0;
    ASSERT_EQ(kcomSuccess, scope.support->countStringEnumValues(g_fidLabel, &count)) << takeError();
    // With no values the loop below would pass without checking anything.
    ASSERT_GT(count, 0u);
    CInterfacePtr<CLayout> layout;
    CInterfacePtr<CFieldDefinition> definition;
    CStdVector<int> ids;
    ASSERT_EQ(1, scope.catalog->getLayout(CXString("AssetRecords"), &layout));
    ASSERT_EQ(1, layout->getFieldDefinition(g_fidLabel, &definition));
    ASSERT_EQ(1, definition->getStringEnumIDs(&ids));
    for (unsigned index = 0; index < count; ++index) {
      unsigned id = 0;
      int found = -1;
      unsigned short* name = nullptr;
      int expectedID = 0;
      CXString expected;
      int has = 0;
      // Ties the two orders together: the value at `index` must be the one at the same position in
      // the definition's ID list.
      ASSERT_EQ(1, ids.get(index, &expectedID));
      ASSERT_EQ(1, definition->getStringEnumName(expectedID, 0, &expected, &has));
      EXPECT_EQ(kcomSuccess, scope.support->getIndStringEnumValue(g_fidLabel, 0, index, &id, &name, &found));
      EXPECT_EQ(unsigned(expectedID), id);
      EXPECT_EQ(has, found);
      // A value without a name in language 0 may come back as null, and then there is nothing to
      // compare or dispose of.
      if (name) {
        EXPECT_EQ(utf8Of(expected), textOf(name));
      }
    }
    unsigned id = 0;
    int found = 0;
    unsigned short* name = nullptr;
    EXPECT_EQ(kFieldSupportFailed, scope.support->getIndStringEnumValue(g_fidLabel, 0, count, &id, &name, &found));
    EXPECT_EQ(nullptr, name);
  });
}

// A table field's columns come from its value table's layout; other fields
// have none.
TEST(CatalogFieldSupport, TableFieldsListTheirColumnsUpToTheCapacity) {
  inChildProcess([] {
    FieldSupportScope scope;
    ASSERT_TRUE(scope.support5);
    unsigned count = 7;
    // A null buffer asks for the count alone. A field that is no table field succeeds with 0, and
    // the 7 set before shows that the count was really written.
    EXPECT_EQ(kcomSuccess, scope.support5->getTableFieldUIDs(g_fidRecordName, nullptr, &count));
    EXPECT_EQ(0u, count);
    // The value table's name is the host table's name, a slash and the field's GUID. The same
    // string is the qualifier of the host field's type below, which is how the field leads to its
    // columns.
    const CXString name = CXString("AssetRecords/") + CXString(kVersions);
    CInterfacePtr<ITable> rows;
    ASSERT_EQ(kcomSuccess, engineDatabase(scope.client)->createTableWithFieldProperties(name, &rows)) << takeError();
    for (int column = 0; column < 5; ++column) {
      // The GUIDs are created in descending order, from 0x51000005 for column 0 to 0x51000001 for
      // column 4. A result in order of creation would therefore not match the layout's ascending
      // one.
      const _GUID uid = {0x51000000u + unsigned(5 - column), 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
      addEngineField(rows, uid);
    }
    unsigned hostField = 0;
    CInterfacePtr<IFieldProperties> properties;
    ASSERT_EQ(kcomSuccess, scope.table->makeNewFieldID(&hostField));
    ASSERT_EQ(kcomSuccess, scope.table->createField(hostField, CXString("Versions"), tFieldType{10u, name}));
    ASSERT_EQ(kcomSuccess, scope.table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
    // Gives the new field the GUID by which the lookups below find it. The field must exist by
    // then, since the call refers to it by its engine ID.
    ASSERT_EQ(kcomSuccess, properties->setGlobalID(hostField, kVersions)) << takeError();
    const std::vector<std::string> columns = scope.layoutFields(name.getCharBuf());
    ASSERT_GE(columns.size(), 5u);
    EXPECT_EQ(kcomSuccess, scope.support5->getTableFieldUIDs(kVersions, nullptr, &count)) << takeError();
    EXPECT_EQ(columns.size(), count);
    _GUID first[3] = {};
    // On input the count is the capacity, on output the number written. The array has one slot
    // more than the capacity, and that slot must stay zero.
    count = 2;
    EXPECT_EQ(kcomSuccess, scope.support5->getTableFieldUIDs(kVersions, first, &count)) << takeError();
    ASSERT_EQ(2u, count);
    EXPECT_EQ(columns[0], utf8Of(CXString(first[0])));
    EXPECT_EQ(columns[1], utf8Of(CXString(first[1])));
    EXPECT_EQ(_GUID{}, first[2]);
  });
}

// A language-field GUID answers as its field.
TEST(CatalogFieldSupport, LanguageFieldsAnswerAsTheirField) {
  inChildProcess([] {
    FieldSupportScope scope;
    ASSERT_TRUE(scope.support5);
    const unsigned id = addEngineField(scope.table, kCaption);
    setEngineFieldOptions(scope.table, id, fieldOptions(1, 3));
    _GUID german = {};
    // Derives the GUID of one language of the field. It is not added as a field itself, so the
    // lookup below has to trace it back to `kCaption`.
    ASSERT_EQ(1, CGUIDUtils::createLanguageFieldUID(kCaption, 3, &german));
    unsigned type = 99;
    EXPECT_EQ(kcomSuccess, scope.support->getFieldType(german, &type)) << takeError();
    EXPECT_EQ(unsigned(kFieldTypeString), type);
    kMultipleLanguagesFieldType kind{};
    unsigned language = 0;
    _GUID uid = {};
    EXPECT_EQ(kcomSuccess, scope.support5->getMultipleLanguagesInformation(german, &kind, &language, &uid));
    EXPECT_EQ(1, int(kind));
    EXPECT_EQ(3u, language);
    // The GUID that comes back is the language field's own, not that of the field it belongs to.
    EXPECT_EQ(german, uid);
  });
}

// The category field support is made once and describes the categories
// table; the object answers its three interfaces and no other.
TEST(CatalogFieldSupport, TheCategoryFieldSupportIsMadeOnce) {
  inChildProcess([] {
    FieldSupportScope scope;
    ASSERT_TRUE(scope.support);
    CInterfacePtr<ICategoryFieldSupport> categories;
    ASSERT_EQ(kcomSuccess,
              scope.support->QueryInterface(IID_ICategoryFieldSupport, reinterpret_cast<void**>(&categories)));
    CInterfacePtr<IFieldSupport> first, second;
    ASSERT_EQ(kcomSuccess, categories->getCategoryFieldSupport(&first)) << takeError();
    ASSERT_EQ(kcomSuccess, categories->getCategoryFieldSupport(&second));
    // Compares the plain pointers, so the second call must return the very object of the first and
    // not an equal one.
    EXPECT_EQ(static_cast<IFieldSupport*>(first), static_cast<IFieldSupport*>(second));
    EXPECT_EQ(scope.layoutFields("Categories"), indexedFields(first));
    // These three are refused although IFieldSupport5 is answered, so a caller cannot conclude
    // from a higher number that the lower ones are there.
    for (const _GUID* iid : {&IID_IFieldSupport2, &IID_IFieldSupport3, &IID_IFieldSupport4}) {
      CInterfacePtr<IUnknown> other;
      EXPECT_EQ(kcomNoInterface, scope.support->QueryInterface(*iid, reinterpret_cast<void**>(&other)));
    }
  });
}
