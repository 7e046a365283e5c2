// Module fields (CModuleField.h) read from field-linking entries built as
// real record packs: which entries make one, the active flag and master
// category with and without their items, and the order of sorting.

#include "CModuleField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CXString.h"
#include "FourCharCode.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "runtime/ObjectHeapOwner.h"

namespace {

// The two pairs differ in their first number, which alone decides the order between them. The low
// and high fields are far smaller than the modules, so mixing up the two kinds of ID would also
// show.
const _GUID kLowModule = {0x10000000, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
const _GUID kHighModule = {0x20000000, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
const _GUID kLowField = {0x01, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const _GUID kHighField = {0x02, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Builds the smallest pack that makes a module field: the class ID under 'fCls' and the field ID
// under 'fFid', both stored as GUID items. Tests add to it or take items away to reach the other
// cases.
CInterfacePtr<IPack> entry(const _GUID& module, const _GUID& field) {
  CInterfacePtr<IPack> pack;
  EXPECT_FALSE(comFailed(createRecPackInstance(&pack)));
  pack->putGUID("fCls"_4cc, module);
  pack->putGUID("fFid"_4cc, field);
  return pack;
}

// Expects the creation to succeed and takes over the new object. Cases that must fail call
// newObject themselves.
ObjectHeapOwner<CModuleField> made(IPack* pack) {
  CModuleField* field = nullptr;
  EXPECT_EQ(1, CModuleField::newObject(pack, &field)) << takeError();
  return ObjectHeapOwner<CModuleField>(field);
}

}  // namespace

TEST(ModuleField, AnEntryNeedsAPackAndBothIDsAsGUIDs) {
  CModuleField* field = nullptr;
  EXPECT_EQ(0, CModuleField::newObject(nullptr, &field));
  EXPECT_EQ(28u, takeError());
  EXPECT_EQ(nullptr, field);

  // Each of the two required items is broken in two ways, by being absent and by having the wrong
  // type, so neither check can stand in for the other.
  const struct {
    const char* name;
    u32 key;
    bool asText;
  } broken[] = {{"no class ID", "fCls"_4cc, false},
                {"no field ID", "fFid"_4cc, false},
                {"class ID as text", "fCls"_4cc, true},
                {"field ID as text", "fFid"_4cc, true}};
  for (const auto& c : broken) {
    SCOPED_TRACE(c.name);
    auto pack = entry(kLowModule, kLowField);
    // The GUID item is removed in each case, and the text then takes its place where `asText` is
    // set. The text is a well-formed GUID, so the refusal comes from the type of the item and not
    // from its content.
    pack->deleteItem(c.key);
    if (c.asText) pack->putString(c.key, CXString("{10000000-0000-0000-0000-000000000001}"));
    EXPECT_EQ(0, CModuleField::newObject(pack, &field));
    // The error code is not compared here; it is cleared so that it does not carry over into the
    // next case. `field` must stay null after each refusal, as no object was made.
    uerResetError();
    EXPECT_EQ(nullptr, field);
  }

  // The module is the high one and the field the low one, so getUIDs handing them out in the wrong
  // order would fail both comparisons.
  auto field2 = made(entry(kHighModule, kLowField));
  _GUID module = {}, moduleField = {};
  EXPECT_EQ(1, field2->getUIDs(&module, &moduleField));
  EXPECT_TRUE(module == kHighModule);
  EXPECT_TRUE(moduleField == kLowField);
  // Both outputs are optional: null pointers are skipped and the call still succeeds.
  EXPECT_EQ(1, field2->getUIDs(nullptr, nullptr));
}

TEST(ModuleField, TheLinkIsActiveAndFilesUnderTheDefaultUnlessTheEntrySaysOtherwise) {
  // An entry without 'fAct' counts as active and one without 'fCtT' gives an empty category. A
  // stored number other than 0 is reduced to 1, as the 7 in the last case shows.
  const struct {
    const char* name;
    int active;            // -1: no 'fAct'
    const char* category;  // null: no 'fCtT'
    int expectedActive;
    const char* expectedCategory;
  } cases[] = {{"neither", -1, nullptr, 1, ""},
               {"inactive", 0, nullptr, 0, ""},
               {"active 7", 7, "Keywords/Places", 1, "Keywords/Places"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pack = entry(kLowModule, kLowField);
    if (c.active >= 0) pack->putLong("fAct"_4cc, c.active);
    if (c.category) pack->putString("fCtT"_4cc, CXString(c.category));
    auto field = made(pack);
    int active = -1;
    // The text starts filled, so the cases without a category prove that the call empties it
    // rather than leaving it alone.
    CXString category("left over");
    EXPECT_EQ(1, field->isActive(&active));
    EXPECT_EQ(c.expectedActive, active);
    EXPECT_EQ(1, field->getDestinationMasterCategory(&category));
    EXPECT_EQ(c.expectedCategory, category.getUTF8String());
    // A read-only object: a reset changes nothing it answers.
    field->reset();
    EXPECT_EQ(1, field->isActive(&active));
    EXPECT_EQ(c.expectedActive, active);
    EXPECT_EQ(1, field->checkConsistency());
  }
}

// Descending, class ID first: the order of GUID sets.
TEST(ModuleField, SortingPutsTheGreaterClassThenTheGreaterFieldFirst) {
  // `again` has the same IDs as `lowHigh` but is another object built from another pack, so the
  // comparisons below must go by value and not by address.
  auto lowLow = made(entry(kLowModule, kLowField)), lowHigh = made(entry(kLowModule, kHighField)),
       highLow = made(entry(kHighModule, kLowField)), again = made(entry(kLowModule, kHighField));
  std::vector<CModuleField*> fields = {lowLow.get(), highLow.get(), lowHigh.get()};
  // The vector holds pointers, so the comparison has to dereference them; comparing the pointers
  // would sort by address. The start order low/low, high/low, low/high becomes high/low, low/high,
  // low/low: the greater class wins although its field is the lesser one.
  std::sort(fields.begin(), fields.end(), [](CModuleField* a, CModuleField* b) { return *a < *b; });
  EXPECT_EQ(highLow.get(), fields[0]);
  EXPECT_EQ(lowHigh.get(), fields[1]);
  EXPECT_EQ(lowLow.get(), fields[2]);

  EXPECT_TRUE(*lowHigh == *again);
  EXPECT_FALSE(*lowHigh != *again);
  EXPECT_TRUE(*lowHigh != *lowLow);
  // Equal fields must not be less than each other, a condition std::sort places on its comparison.
  EXPECT_FALSE(*lowHigh < *again);
}
