/*
 * Checks CFieldSupport, an object that answers questions about fields from a constant table of
 * entries and offers them through five interfaces. The fixture builds one object over the table
 * and one without a table, then asks them through the interface parts or directly. Results are
 * status codes, with values stored through pointers, so many cases preset an output to see whether
 * a call wrote to it. A subclass at the end shows that an override is reached through the
 * interfaces too.
 */
#include "CFieldSupport.h"

#include <gtest/gtest.h>

#include "FieldIdentifiers.h"

namespace {

// Distinct values, none equal to its own index, so that returning the index instead of the value
// shows.
const u32 kLayouts[] = {10, 20, 30};
const _GUID kColumns[] = {g_fidWidth, g_fidHeight, g_fidFileName};

// Fields no string resource names, whatever names earlier cases loaded.
const _GUID kUnnamedListed = {0x6F1C2A90, 0x3B4D, 0x4E21, {0x9A, 0x11, 0x52, 0x0C, 0x7E, 0x44, 0xD1, 0x08}};
// Differs from the listed one only in the last digit of the first group, and has no entry in the
// table.
const _GUID kUnnamedUnlisted = {0x6F1C2A91, 0x3B4D, 0x4E21, {0x9A, 0x11, 0x52, 0x0C, 0x7E, 0x44, 0xD1, 0x08}};

// Width is listed twice: its first entry answers.
const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 7, 0x2A, 0, 0, 3, kLayouts, 0, nullptr},
    {g_fidWidth, 2, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidUserCommentThread, 10, 0x28, 0, 0, 0, nullptr, 3, kColumns},
    {g_fidWidth, 0, 0x55, 1, 0, 0, nullptr, 0, nullptr},
    {kUnnamedListed, 1, 0, 0, 0, 0, nullptr, 0, nullptr},
};
// Counts entries, not distinct fields: there are five, as Width takes up two.
const unsigned kFieldCount = std::size(kFields);

// The object over kFields, or one without a table, and its parts.
class FieldSupport : public ::testing::Test {
 protected:
  ~FieldSupport() override {
    // The objects are reference counted, so they are released and not deleted. m_fields and
    // m_tables hold no reference of their own and need no release.
    m_object->ExternalRelease();
    m_empty->ExternalRelease();
  }

  template <class Interface>
  static Interface* part(CFieldSupport* object, const _GUID& iid) {
    // GetInterface adds no reference, so the pointer is good only as long as the object. The cast
    // is not checked at run time: the caller must name the type that belongs to iid.
    return static_cast<Interface*>(object->GetInterface(iid));
  }

  // The objects must be declared before the two interface pointers, which are initialized from
  // m_object.
  CFieldSupport* m_object = new CFieldSupport(kFieldCount, kFields);
  CFieldSupport* m_empty = new CFieldSupport;
  IFieldSupport* m_fields = part<IFieldSupport>(m_object, IID_IFieldSupport);
  IFieldSupport5* m_tables = part<IFieldSupport5>(m_object, IID_IFieldSupport5);
};

TEST_F(FieldSupport, CountsAndListsItsEntriesInTableOrder) {
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, m_fields->countFields(&count));
  EXPECT_EQ(kFieldCount, count);
  // Width must come up at both of its places, since listing goes by position and does not merge
  // duplicates.
  for (unsigned index = 0; index < kFieldCount; ++index) {
    _GUID field = NULL_GUID;
    EXPECT_EQ(kcomSuccess, m_fields->getIndFieldID(index, &field));
    EXPECT_TRUE(field == kFields[index].field) << index;
  }
  _GUID field = NULL_GUID;
  EXPECT_EQ(kcomIndexOutOfRange, m_fields->getIndFieldID(kFieldCount, &field));

  // Without a table there is nothing to list.
  IFieldSupport* const empty = part<IFieldSupport>(m_empty, IID_IFieldSupport);
  EXPECT_EQ(kcomSuccess, empty->countFields(&count));
  EXPECT_EQ(0u, count);
  // An object without a table answers kcomNotImplemented even for index 0, where one with a table
  // reports an index past its end as kcomIndexOutOfRange.
  EXPECT_EQ(kcomNotImplemented, empty->getIndFieldID(0, &field));
}

TEST_F(FieldSupport, AFieldAnswersFromItsFirstEntry) {
  // The second Width entry has type 0, flags 0x55 and interpretation 1, so an answer from it would
  // differ in each value checked. The preset 99 occurs in neither.
  unsigned type = 99, flags = 99, interpretation = 99, values = 99;
  EXPECT_EQ(kcomSuccess, m_fields->getFieldType(g_fidWidth, &type));
  EXPECT_EQ(kcomSuccess, part<IFieldSupport2>(m_object, IID_IFieldSupport2)->getFieldFlags(g_fidWidth, &flags));
  EXPECT_EQ(kcomSuccess,
            part<IFieldSupport4>(m_object, IID_IFieldSupport4)->getValueInterpretation(g_fidWidth, &interpretation));
  EXPECT_EQ(kcomSuccess, m_fields->countStringEnumValues(g_fidFileFormat, &values));
  EXPECT_EQ(2u, type);
  EXPECT_EQ(0x28u, flags);
  EXPECT_EQ(3u, interpretation);
  EXPECT_EQ(3u, values);
}

TEST_F(FieldSupport, AFieldWithoutAnEntryIsOutOfRange) {
  for (CFieldSupport* object : {m_object, m_empty}) {
    unsigned value = 99;
    // Height appears in the table only as a column of the comment thread and has no entry of its
    // own, so it counts as not listed. All five calls must leave value at 99.
    EXPECT_EQ(kcomIndexOutOfRange, object->getFieldType(g_fidHeight, &value));
    EXPECT_EQ(kcomIndexOutOfRange, object->getFieldFlags(g_fidHeight, &value));
    EXPECT_EQ(kcomIndexOutOfRange, object->getValueInterpretation(g_fidHeight, &value));
    EXPECT_EQ(kcomIndexOutOfRange, object->countStringEnumValues(g_fidHeight, &value));
    unsigned short* name = nullptr;
    int found = 7;
    EXPECT_EQ(kcomIndexOutOfRange, object->getIndStringEnumValue(g_fidHeight, 0, 0, &value, &name, &found));
    EXPECT_EQ(99u, value);
  }
}

TEST_F(FieldSupport, EnumerationValuesComeByIndex) {
  unsigned valueID = 0;
  // An address that cannot be a name, used only for comparison and not read through. If name still
  // equals it after the call, nothing was stored.
  unsigned short* const untouched = reinterpret_cast<unsigned short*>(&valueID);
  unsigned short* name = untouched;
  int found = 7;
  EXPECT_EQ(kcomSuccess, m_fields->getIndStringEnumValue(g_fidFileFormat, 0, 2, &valueID, &name, &found));
  EXPECT_EQ(30u, valueID);
  // No names are loaded for value 30: found 0, the name left alone.
  EXPECT_EQ(0, found);
  EXPECT_EQ(untouched, name);
  EXPECT_EQ(kcomIndexOutOfRange, m_fields->getIndStringEnumValue(g_fidFileFormat, 0, 3, &valueID, &name, &found));
  // Width is listed but has no enumeration values, so even index 0 is past its end.
  EXPECT_EQ(kcomIndexOutOfRange, m_fields->getIndStringEnumValue(g_fidWidth, 0, 0, &valueID, &name, &found));
}

TEST_F(FieldSupport, AFieldWithoutANameIsNotFoundWhetherListedOrNot) {
  for (const _GUID& field : {kUnnamedListed, kUnnamedUnlisted}) {
    unsigned short* const untouched = reinterpret_cast<unsigned short*>(this);
    unsigned short* name = untouched;
    int found = 7;
    // A missing name is not a failure: the call succeeds and reports it through found, so callers
    // must look at found before using name.
    EXPECT_EQ(kcomSuccess, m_fields->getFieldName(field, 0, &found, &name));
    EXPECT_EQ(0, found);
    EXPECT_EQ(untouched, name);
  }
}

TEST_F(FieldSupport, TableColumnsComeInTwoCalls) {
  unsigned count = 0;
  // With a null array the call only stores the number of columns. The second call takes count as
  // the room in the array.
  ASSERT_EQ(kcomSuccess, m_tables->getTableFieldUIDs(g_fidUserCommentThread, nullptr, &count));
  ASSERT_EQ(3u, count);
  _GUID columns[3] = {NULL_GUID, NULL_GUID, NULL_GUID};
  ASSERT_EQ(kcomSuccess, m_tables->getTableFieldUIDs(g_fidUserCommentThread, columns, &count));
  EXPECT_EQ(3u, count);
  for (unsigned i = 0; i < 3; ++i) EXPECT_TRUE(columns[i] == kColumns[i]) << i;

  // A smaller array takes the first ones; the count stays as given.
  _GUID first[3] = {NULL_GUID, NULL_GUID, NULL_GUID};
  // Room for two of the three columns: first[2] must keep its null GUID, or the call would write
  // past a smaller array.
  count = 2;
  ASSERT_EQ(kcomSuccess, m_tables->getTableFieldUIDs(g_fidUserCommentThread, first, &count));
  EXPECT_EQ(2u, count);
  EXPECT_TRUE(first[1] == kColumns[1]);
  EXPECT_TRUE(first[2] == NULL_GUID);

  // A field that is not a table has none; one not listed fails.
  ASSERT_EQ(kcomSuccess, m_tables->getTableFieldUIDs(g_fidWidth, nullptr, &count));
  EXPECT_EQ(0u, count);
  // An unlisted field gives kcomFailure here, not the kcomIndexOutOfRange the other getters
  // return.
  EXPECT_EQ(kcomFailure, m_tables->getTableFieldUIDs(g_fidHeight, nullptr, &count));
}

TEST_F(FieldSupport, WhatItDoesNotProvide) {
  unsigned short* name = nullptr;
  EXPECT_EQ(kcomNotImplemented,
            part<IFieldSupport3>(m_object, IID_IFieldSupport3)->getDefaultMasterCategoryName(&name));
  kMultipleLanguagesFieldType kind{};
  unsigned count = 0;
  _GUID field = NULL_GUID;
  // Width has an entry, so the failure is not due to an unknown field.
  EXPECT_EQ(kcomFailure, m_tables->getMultipleLanguagesInformation(g_fidWidth, &kind, &count, &field));
}

TEST_F(FieldSupport, EveryPartAnswersIUnknownWithTheFirstPart) {
  const _GUID* const parts[] = {&IID_IFieldSupport, &IID_IFieldSupport2, &IID_IFieldSupport3, &IID_IFieldSupport4,
                                &IID_IFieldSupport5};
  for (const _GUID* iid : parts) {
    IUnknown* const unknownPart = part<IUnknown>(m_object, *iid);
    ASSERT_NE(nullptr, unknownPart);
    void* unknown = nullptr;
    // COM requires one and the same IUnknown pointer from every interface of an object, since
    // callers compare it to tell objects apart. Here it is the address of the IFieldSupport part.
    ASSERT_EQ(kcomSuccess, unknownPart->QueryInterface(IID_IUnknown, &unknown));
    EXPECT_EQ(static_cast<void*>(m_fields), unknown);
    // A successful QueryInterface added a reference. Without this release the fixture's
    // ExternalRelease would not be the last one.
    static_cast<IUnknown*>(unknown)->Release();
  }
}

// A module's own descriptions override the table's.
class CFixedTypes : public CFieldSupport {
 public:
  CFixedTypes() : CFieldSupport(kFieldCount, kFields) {}
  // Ignores the field and does not consult the table, so it succeeds for unlisted fields too.
  tResultCode getFieldType(_GUID, unsigned* type) override {
    *type = 4;
    return kcomSuccess;
  }
};

TEST(FieldSupportSubclass, ItsOverridesAnswerThroughTheParts) {
  CFixedTypes* const object = new CFixedTypes;
  IFieldSupport* const fields = static_cast<IFieldSupport*>(object->GetInterface(IID_IFieldSupport));
  unsigned type = 0;
  // Height has no entry, so the base class would answer kcomIndexOutOfRange. Success with 4 can
  // only come from the override.
  EXPECT_EQ(kcomSuccess, fields->getFieldType(g_fidHeight, &type));
  EXPECT_EQ(4u, type);
  // The reference from new is the only one, so this release brings the count to 0 and ends the
  // object.
  EXPECT_EQ(0u, fields->Release());
}

}  // namespace
