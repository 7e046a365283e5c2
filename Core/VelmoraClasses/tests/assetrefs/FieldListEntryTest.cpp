// Field list entries (CModuleField.h) over a test module's field support:
// names by language, enumeration values, flags from the support or from
// the standard record fields, and the optional extensions' answers.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CModuleField.h"
#include "CNativeModule.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "TestErrors.h"
#include "runtime/ObjectHeapOwner.h"

namespace {

const _GUID kField = {0x4E1D2C3B, 0x5A69, 0x4788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01}};
const _GUID kColumn = {0x4E1D2C3B, 0x5A69, 0x4788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x02}};

// A field support with names by language and enumeration values; it
// answers IFieldSupport3 and IFieldSupport5 only when asked to.
class NamedFieldSupport : public IFieldSupport, public IFieldSupport3, public IFieldSupport5 {
 public:
  // Each interface has its own base subobject, so `this` is cast to that base before it goes into
  // the untyped pointer. The two optional interfaces are answered only while `extended` is set,
  // and a refused query takes no reference.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IFieldSupport) *out = static_cast<IFieldSupport*>(this);
    if (iid == IID_IFieldSupport3 && extended) *out = static_cast<IFieldSupport3*>(this);
    if (iid == IID_IFieldSupport5 && extended) *out = static_cast<IFieldSupport5*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  // The count starts at 1 for the test's own hold, and Release only counts down without deleting,
  // so the object can live on the stack. It must outlive the entries made over it.
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }

  tResultCode countFields(unsigned* count) override {
    *count = 1;
    return kcomSuccess;
  }
  tResultCode getIndFieldID(unsigned, _GUID* field) override {
    *field = kField;
    return kcomSuccess;
  }
  // A language without a name is a success with `found` 0 and `name` left unwritten. Only a name
  // that was found but could not be copied into a new string gives a failure.
  tResultCode getFieldName(_GUID, unsigned language, int* found, unsigned short** name) override {
    const auto it = names.find(language);
    *found = it != names.end();
    return *found && !CXString(it->second.c_str()).getNewUString(name) ? kcomFailure : kcomSuccess;
  }
  tResultCode getFieldType(_GUID, unsigned* type) override {
    *type = 7;
    return kcomSuccess;
  }
  tResultCode countStringEnumValues(_GUID, unsigned* count) override {
    *count = unsigned(values.size());
    return kcomSuccess;
  }
  // Values are picked by position in `values`, whatever the language, so an ID may occur more than
  // once. An index equal to the size is already out of range: with three values, 0 to 2 answer and
  // 3 fails.
  tResultCode getIndStringEnumValue(_GUID, unsigned, unsigned index, unsigned* valueID, unsigned short** name,
                                    int* found) override {
    if (index >= values.size()) return kcomIndexOutOfRange;
    *valueID = values[index].first;
    *found = 1;
    return CXString(values[index].second.c_str()).getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  tResultCode getDefaultMasterCategoryName(unsigned short** name) override {
    return CXString("Keywords").getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  // The call has two forms: with a null `subFields` it gives the count, otherwise it fills the
  // array. The filling call does not write `count`, so a caller has to keep the number from the
  // first call.
  tResultCode getTableFieldUIDs(const _GUID&, _GUID* subFields, unsigned* count) override {
    if (subFields)
      subFields[0] = kColumn;
    else
      *count = 1;
    return kcomSuccess;
  }
  tResultCode getMultipleLanguagesInformation(const _GUID&, kMultipleLanguagesFieldType*, unsigned*, _GUID*) override {
    return kcomNotImplemented;
  }

  std::map<unsigned, std::string> names;
  std::vector<std::pair<unsigned, std::string>> values;
  // It is set before the entries are made, so the tests do not depend on whether an entry asks for
  // the optional interfaces at its creation or later.
  bool extended = false;
  // The references held beyond the test's own one. 0 means that the entries have given back what
  // they took.
  u32 held() const { return m_count - 1; }

 private:
  std::atomic<u32> m_count{1};
};

// The smallest concrete module, there only to be held and let go. CObjectHeap is initialised here
// directly because it is a virtual base, which the most derived class has to construct.
class TestNativeModule : public CNativeModule {
 public:
  TestNativeModule() : CObjectHeap("NativeModule") {}
  void reset() override {}
};

// newObject returns 1 on success and hands its new object to the caller, which the returned owner
// then holds. takeError is evaluated only when the expectation fails, so a success does not touch
// the error state.
ObjectHeapOwner<CFieldListEntry> entryOf(IFieldSupport* support, const _GUID& field = kField,
                                         CNativeModule* module = nullptr) {
  CFieldListEntry* entry = nullptr;
  EXPECT_EQ(1, CFieldListEntry::newObject(nullptr, module, field, support, &entry)) << takeError();
  return ObjectHeapOwner<CFieldListEntry>(entry);
}

}  // namespace

TEST(FieldListEntry, NamesFallBackToLanguageOneThenToTheGUID) {
  // Language 7 is asked for in each case. With names for 7 and 1 the answer is "Titel" and the
  // flag 1; with 1 alone it is "Title" and 0; a name in language 3 alone is passed over, and the
  // GUID is spelled in lower case within braces.
  const struct {
    const char* name;
    std::map<unsigned, std::string> names;
    const char* expected;
    int inLanguage;
  } cases[] = {{"in the language", {{7, "Titel"}, {1, "Title"}}, "Titel", 1},
               {"only in language 1", {{1, "Title"}}, "Title", 0},
               {"in neither", {{3, "Titre"}}, "{4e1d2c3b-5a69-4788-99aa-bbccddeeff01}", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NamedFieldSupport support;
    support.names = c.names;
    {
      auto entry = entryOf(&support);
      CXString name;
      // Neither 0 nor 1, so an entry that left the flag unwritten would fail the comparison.
      int inLanguage = -1;
      EXPECT_EQ(1, entry->getName(7, &inLanguage, &name)) << takeError();
      EXPECT_EQ(c.expected, name.getUTF8String());
      EXPECT_EQ(c.inLanguage, inLanguage);
    }
    // The entry ended with the inner block, so its references must be back by now. Checked inside
    // the block, the count would still include what the entry holds.
    EXPECT_EQ(0u, support.held());
  }
}

TEST(FieldListEntry, EnumerationValuesComeInOrderAndTheLastOfAnIDNamesIt) {
  NamedFieldSupport support;
  // ID 4 stands at positions 0 and 2. The list of IDs keeps both, giving 4, 2, 4, while looking up
  // the name of 4 gives the later text, "second four".
  support.values = {{4, "first four"}, {2, "two"}, {4, "second four"}};
  auto entry = entryOf(&support);
  CStdVector<int> ids;
  EXPECT_EQ(1, entry->getStringEnumIDs(1, &ids));
  ASSERT_EQ(3u, ids.size());
  int id = 0;
  ids.get(0, &id);
  EXPECT_EQ(4, id);
  ids.get(1, &id);
  EXPECT_EQ(2, id);

  CXString name;
  int hasName = 0;
  EXPECT_EQ(1, entry->getStringEnumName(4, 1, &name, &hasName));
  EXPECT_EQ("second four", name.getUTF8String());
  EXPECT_EQ(1, hasName);
  // An ID that no value has is not an error: the call returns 1, clears the "second four" left in
  // `name` by the lookup before, and sets the flag to 0.
  EXPECT_EQ(1, entry->getStringEnumName(9, 1, &name, &hasName));
  EXPECT_TRUE(name.isEmpty());
  EXPECT_EQ(0, hasName);
}

// Without IFieldSupport2 the flags come from the standard record field of
// the same GUID: its editable flag and indexing bits 0 and 1.
TEST(FieldListEntry, FlagsWithoutTheSupportsOwnComeFromTheStandardRecordFields) {
  // 0x28 is present in each row. An editable field adds 0x01, indexing bit 0 adds 0x02 and
  // indexing bit 1 adds 0x04. Notes has only bit 1 and is editable, so 0x28 + 0x01 + 0x04 = 0x2D;
  // the asset name has both bits but is not editable, so 0x28 + 0x06 = 0x2E.
  const struct {
    const char* name;
    const _GUID* field;
    unsigned flags;
  } cases[] = {{"not a standard field", &kField, 0x28},
               {"record name: editable, indexed 11", &g_fidRecordName, 0x2F},
               {"notes: editable, indexed 2", &g_fidNotes, 0x2D},
               {"thumbnail: editable, not indexed", &g_fidThumbnail, 0x29},
               {"asset name: indexed 11", &g_fidAssetName, 0x2E}};
  NamedFieldSupport support;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned flags = 0;
    // The entry is a temporary that lives to the end of this statement, so each case reads its
    // flags from an entry of its own over the shared support.
    EXPECT_EQ(1, entryOf(&support, *c.field)->getFieldSupportFlags(&flags));
    EXPECT_EQ(c.flags, flags);
  }
}

TEST(FieldListEntry, OptionalExtensionsAnswerOrGiveTheirDefaults) {
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended);
    NamedFieldSupport support;
    support.extended = extended;
    // The two entries share one support and differ only in their field, which shows that the
    // answers about the master category depend on the field and not only on the support.
    auto entry = entryOf(&support), categories = entryOf(&support, g_fidCategories);
    CXString master("left over");
    // For a field other than the categories the call fails with 1003 in both rounds, even when the
    // support could name a category. It still empties the text passed in.
    EXPECT_EQ(0, entry->getDefaultMasterCategoryName(&master));
    EXPECT_EQ(1003u, takeError());
    EXPECT_TRUE(master.isEmpty());
    // For the categories field a support without the extension is no error: the call returns 1 and
    // the text is empty. With the extension it is the support's "Keywords".
    EXPECT_EQ(1, categories->getDefaultMasterCategoryName(&master));
    EXPECT_EQ(extended ? "Keywords" : "", master.getUTF8String());

    CStdSet<_GUID> columns;
    // A support that cannot list columns gives an empty set and a success, so a caller cannot tell
    // it from a field without columns.
    EXPECT_EQ(1, entry->getTableFieldUIDs(&columns));
    EXPECT_EQ(extended ? 1u : 0u, columns.size());
    EXPECT_EQ(extended ? 1 : 0, columns.contains(kColumn));
    // NamedFieldSupport answers nothing that gives an interpretation, in either round, so the
    // starting 9 must be overwritten with the default 0.
    unsigned interpretation = 9;
    EXPECT_EQ(1, entry->getFieldValueInterpretation(&interpretation));
    EXPECT_EQ(0u, interpretation);
    unsigned type = 0;
    EXPECT_EQ(1, entry->getFieldType(&type));
    EXPECT_EQ(7u, type);
  }
}

// A reset lets go of the module and the session; the field support stays.
TEST(FieldListEntry, AResetDropsTheModuleButKeepsTheFieldSupport) {
  NamedFieldSupport support;
  support.names = {{1, "Title"}};
  auto* const module = new TestNativeModule;
  auto entry = entryOf(&support, kField, module);
  // This gives up the test's own reference, so the entry's reference is what keeps the module
  // alive for the checks below. After the reset the pointer `module` must not be used any more.
  module->Release();
  CNativeModule* held = nullptr;
  CVelmoraSession* session = nullptr;
  // The entry was made with a null first argument and has no session to give: the call fails with
  // 54, the same code that a missing module gives after the reset.
  EXPECT_EQ(0, entry->getVelmoraSession(&session));
  EXPECT_EQ(54u, takeError());
  EXPECT_EQ(1, entry->getNativeModule(&held));
  EXPECT_EQ(static_cast<CNativeModule*>(module), held);
  // getNativeModule hands out a reference of its own, which has to be given back here, or the
  // module would outlive the reset.
  held->Release();
  _GUID uid = {};
  EXPECT_EQ(1, entry->getFieldUID(&uid));
  EXPECT_TRUE(uid == kField);

  // This resets the entry itself, which goes on existing: it has lost its module but still gets
  // the name "Title" from the support. In language terms, `->` reaches the object and `.` its
  // owner.
  entry->reset();
  EXPECT_EQ(0, entry->getNativeModule(&held));
  EXPECT_EQ(54u, takeError());
  CXString name;
  EXPECT_EQ(1, entry->getName(&name));
  EXPECT_EQ("Title", name.getUTF8String());
  // This resets the owner and so ends the entry. Only now may the support's count be back at the
  // test's own reference, since the entry kept the support through its own reset.
  entry.reset();
  EXPECT_EQ(0u, support.held());
}
