// Property tables, value stacks and locals: hashing into chains, duplicate
// names, flags, enumeration order, copying, stack growth and local entries
// that hide and uncover properties.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionEngineFixture.h"
#include "action/ActionHash.h"
#include "action/ActionLocals.h"
#include "action/ActionStack.h"

namespace {

using PropertyTableTest = ActionEngineTest;

// For short names each step multiplies the hash by 16 and adds the lower-case character: "ab"
// gives 0x61 * 16 + 0x62 = 0x672. The longer names also reach the folding of the top nibble.
// Lookup, chain order and enumeration order all rest on these values, so a changed hash breaks the
// table tests below as well.
TEST(ActionHashFunction, FoldsCaseAndShiftsArithmetically) {
  struct Case {
    const char* name;
    uint32_t hash;
    uint32_t chain;
  };
  const Case cases[] = {
      {"a", 0x61, 4},
      {"ab", 0x672, 7},
      {"ABC", 0x6783, 25},
      {"abc", 0x6783, 25},
      {"length", 0x72C4EA8, 0},
      {"constructor", 0xF401BFC2, 17},
      {"prototype", 0xF94928F5, 14},
      {"onEnterFrame", 0xF4164195, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dd_hashFunction(c.name), c.hash);
    // The chain is the hash modulo the default size of 31: 0x672 is 1650, and 1650 - 53 * 31 = 7.
    EXPECT_EQ(dd_hashFunction(c.name) % ddActionHashDefaultSize, c.chain);
  }
  // Bytes from 0x80 count as negative, which sets the top nibble at once.
  EXPECT_EQ(dd_hashFunction("\xE9"), 0xF0000019u);
}

// The names of a table in enumeration order.
std::vector<std::string> keysOf(const _ddActionHash* table, _MemoryIO* io) {
  // A key's text belongs to the value on the stack, so it is copied into a std::string before that
  // value is released. Index 0 is the first key pushed, which keeps the enumeration order.
  _ddActionStack stack;
  ddActionStack_init(&stack, io);
  ddActionHash_pushKeys(table, &stack);
  std::vector<std::string> keys;
  for (int32_t i = 0; i < stack.count; ++i) {
    keys.push_back(stack.values[i].data.stringValue);
    ddActionValue_release(stack.values[i], io);
  }
  ddActionStack_clear(&stack);
  return keys;
}

// A missing name yields 0 here, because undefined converts to 0. Tests that expect a name to be
// gone therefore check for ACTIONVAL_UNDEF instead.
int32_t intAt(const _ddActionHash* table, const char* name) {
  return ddActionValue_getIntValue(ddActionHash_findValue(table, name));
}

// Adding does not look for an existing entry, so two spellings of one name make two entries. Find
// and remove both act on the newest, which is why a removal brings the older value back into view.
TEST_F(PropertyTableTest, DuplicateNamesStackNewestFirst) {
  _ddActionHash* table = dd_newActionHash(io);
  ASSERT_EQ(table->size, 31u);
  ddActionHash_addValue(table, text("name"), dd_newActionValue_int(1));
  ddActionHash_addValue(table, text("NAME"), dd_newActionValue_int(2));
  EXPECT_EQ(table->count, 2);
  EXPECT_EQ(intAt(table, "Name"), 2);
  ddActionHash_removeValue(table, "name");
  EXPECT_EQ(table->count, 1);
  EXPECT_EQ(intAt(table, "name"), 1);
  ddActionHash_removeValue(table, "name");
  EXPECT_EQ(table->count, 0);
  EXPECT_EQ(ddActionHash_findValue(table, "name").type, ACTIONVAL_UNDEF);
  ddActionHash_removeValue(table, "name");  // nothing left: nothing happens
  EXPECT_EQ(table->count, 0);
  dd_destroyActionHash(table);
}

TEST_F(PropertyTableTest, SetReplacesTheNewestAndAddsWhenMissing) {
  // Counted before the table exists, so the comparison at the end covers the table itself, its
  // names and its values.
  unsigned before = liveBlocks();
  _ddActionHash* table = dd_newActionHash(io);
  _ddActionValue first = string("first");
  ddActionHash_setValue(table, text("x"), first);
  // The table keeps its own copy of a value that is set, so the caller still has to release the
  // one it passed.
  ddActionValue_release(first, io);
  EXPECT_EQ(table->count, 1);
  _ddActionValue second = string("second");
  // The name goes over to the table even when an entry already exists. "X" matches "x" without
  // regard to case, so the count stays at 1.
  ddActionHash_setValue(table, text("X"), second);
  ddActionValue_release(second, io);
  EXPECT_EQ(table->count, 1);
  EXPECT_STREQ(ddActionHash_findValue(table, "x").data.stringValue, "second");
  dd_destroyActionHash(table);
  // The replaced value and the second name were given back.
  EXPECT_EQ(liveBlocks(), before);
}

// Each flag blocks one operation only: read-only stops a set, permanent stops a removal, and
// hidden keeps a name out of the enumeration while a lookup still finds it.
TEST_F(PropertyTableTest, FlagsGuardEntries) {
  _ddActionHash* table = dd_newActionHash(io);
  ddActionHash_addValue_flags(table, text("fixed"), dd_newActionValue_int(1), ACTIONHASH_READONLY);
  ddActionHash_addValue_flags(table, text("kept"), dd_newActionValue_int(2), ACTIONHASH_PERMANENT);
  ddActionHash_addValue_flags(table, text("secret"), dd_newActionValue_int(3), ACTIONHASH_HIDDEN);
  ddActionHash_setValue(table, text("fixed"), dd_newActionValue_int(10));
  ddActionHash_setValue(table, text("kept"), dd_newActionValue_int(20));
  ddActionHash_removeValue(table, "fixed");
  ddActionHash_removeValue(table, "kept");
  EXPECT_EQ(ddActionHash_findValue(table, "fixed").type, ACTIONVAL_UNDEF);  // read-only, removable
  EXPECT_EQ(intAt(table, "kept"), 20);  // permanent, writable
  EXPECT_EQ(intAt(table, "secret"), 3);
  // "fixed" is missing because it was removed, "secret" because it is hidden.
  EXPECT_EQ(keysOf(table, io), std::vector<std::string>{"kept"});

  // The removal above also took away the evidence of whether the set was refused, so the read-only
  // entry is added again and this time read after the set.
  ddActionHash_addValue_flags(table, text("fixed"), dd_newActionValue_int(1), ACTIONHASH_READONLY);
  ddActionHash_setValue(table, text("fixed"), dd_newActionValue_int(10));
  EXPECT_EQ(intAt(table, "fixed"), 1);
  dd_destroyActionHash(table);
}

TEST_F(PropertyTableTest, EnumerationRunsFromTheLastChainDown) {
  _ddActionHash* table = dd_newActionHash(io);
  // Chains: a 4, ab 7, length 0, onEnterFrame 29; two names share chain 25.
  for (const char* name : {"a", "ab", "length", "onEnterFrame", "abc", "ABC"})
    ddActionHash_addValue(table, text(name), ddNullValue);
  // The order is chain 29, 25, 7, 4, 0. Within chain 25 "ABC" comes before "abc" because it was
  // added later and the newest entry stands first.
  EXPECT_EQ(keysOf(table, io),
            (std::vector<std::string>{"onEnterFrame", "ABC", "abc", "ab", "a", "length"}));
  dd_destroyActionHash(table);
}

// The copy visits each chain from its newest entry and adds as it goes, so what was newest in the
// source ends up oldest. For duplicate names this changes which value a lookup finds: 2 in the
// source, 1 in the copy.
TEST_F(PropertyTableTest, CopyingReversesEachChain) {
  _ddActionHash* source = dd_newActionHash(io);
  ddActionHash_addValue(source, text("abc"), dd_newActionValue_int(1));
  ddActionHash_addValue_flags(source, text("ABC"), dd_newActionValue_int(2), ACTIONHASH_HIDDEN);
  ddActionHash_addValue(source, text("a"), string("text"));
  _ddActionHash* destination = dd_newActionHash(io);
  ddActionHash_copyValues(destination, source);
  // Destroyed before the checks, so they pass only if the destination holds names and texts of its
  // own.
  dd_destroyActionHash(source);
  EXPECT_EQ(destination->count, 3);
  // Within chain 25 the older entry is now the newer one; the flags came
  // along (the hidden one is still hidden).
  EXPECT_EQ(intAt(destination, "abc"), 1);
  EXPECT_EQ(keysOf(destination, io), (std::vector<std::string>{"abc", "a"}));
  EXPECT_STREQ(ddActionHash_findValue(destination, "a").data.stringValue, "text");
  dd_destroyActionHash(destination);
}

TEST_F(PropertyTableTest, DestroyingATableReleasesItsValues) {
  _ddActionObject* object = newObject();
  _ddActionHash* table = dd_newActionHash(io);
  ddActionHash_addValue(table, text("o"), dd_newActionValue_object(object));
  // One reference is the test's and one the table's. The value made by dd_newActionValue_object
  // counts none of its own.
  EXPECT_EQ(object->refCount, 2);
  dd_destroyActionHash(table);
  EXPECT_EQ(object->refCount, 1);
  ddActionObject_release(object);
}

using ValueStackTest = ActionEngineTest;

TEST_F(ValueStackTest, GrowsBySixteenAndOwnsWhatItHolds) {
  _ddActionStack stack;
  ddActionStack_init(&stack, io);
  // Popping or peeking at an empty stack gives a null value, and the stack stays usable for the
  // pushes that follow.
  EXPECT_EQ(ddActionStack_pop(&stack).type, ACTIONVAL_NULL);
  EXPECT_EQ(ddActionStack_top(&stack).type, ACTIONVAL_NULL);
  // Sixteen values fill the first block exactly; only the seventeenth push makes the array grow to
  // 32.
  for (int32_t i = 0; i < 16; ++i) ddActionStack_push(&stack, dd_newActionValue_int(i));
  EXPECT_EQ(stack.capacity, 16);
  ddActionStack_push(&stack, dd_newActionValue_int(16));
  EXPECT_EQ(stack.capacity, 32);
  EXPECT_EQ(ddActionStack_top(&stack).data.intValue, 16);
  EXPECT_EQ(ddActionStack_pop(&stack).data.intValue, 16);
  EXPECT_EQ(stack.count, 16);

  _ddActionObject* object = newObject();
  ddActionStack_push(&stack, dd_newActionValue_object(object));
  EXPECT_EQ(object->refCount, 2);  // the stack's own reference
  // ddActionStack_pushOwned takes over the reference that the copy made. If it took another as
  // ddActionStack_push does, the count would be 4 here.
  ddActionStack_pushOwned(&stack, ddActionValue_copy(dd_newActionValue_object(object), io));
  EXPECT_EQ(object->refCount, 3);
  // A popped value belongs to the caller, so each pop has to be matched by a release.
  ddActionValue_release(ddActionStack_pop(&stack), io);
  ddActionValue_release(ddActionStack_pop(&stack), io);
  EXPECT_EQ(object->refCount, 1);
  ddActionObject_release(object);
  // Sixteen integers are still on the stack, so the clear is tested on a stack that is not empty.
  ddActionStack_clear(&stack);
  EXPECT_EQ(stack.count, 0);
  EXPECT_EQ(stack.capacity, 0);
  EXPECT_EQ(stack.values, nullptr);
}

using LocalsTest = ActionEngineTest;

// A local is an ordinary entry added in front of the object's properties and noted in a
// _ddActionLocals record. Clearing the record removes those entries again, which uncovers whatever
// they hid.
TEST_F(LocalsTest, LocalsHideAndThenUncoverProperties) {
  _ddActionObject* object = newObject();
  ddActionHash_addValue(object->properties, text("x"), dd_newActionValue_int(1));
  _ddActionLocals locals;
  ddActionLocals_init(&locals);
  ddActionLocals_addLocal(&locals, object, text("x"), dd_newActionValue_int(2));
  ddActionLocals_addLocal(&locals, object, text("y"), dd_newActionValue_int(3));
  EXPECT_EQ(intAt(object->properties, "x"), 2);
  // Two records can work on the same object at once. Clearing this one takes away z and leaves the
  // x and y of the first.
  _ddActionLocals second;
  ddActionLocals_init(&second);
  ddActionLocals_addLocal(&second, object, text("z"), dd_newActionValue_int(5));
  ddActionLocals_clear(&second, object);
  EXPECT_EQ(ddActionHash_findValue(object->properties, "z").type, ACTIONVAL_UNDEF);
  ddActionLocals_clear(&locals, object);
  EXPECT_EQ(intAt(object->properties, "x"), 1);
  EXPECT_EQ(object->properties->count, 1);

  // The cleared record is used again without another init, so a clear has to leave it empty and
  // ready.
  ddActionLocals_addLocal(&locals, object, text("x"), dd_newActionValue_int(2));
  ddActionLocals_addLocal(&locals, object, text("y"), dd_newActionValue_int(3));
  // The object now holds four entries: the property x = 1, the local x = 2, y = 3 and the
  // permanent x = 4.
  ddActionLocals_addLocal_flags(&locals, object, text("x"), dd_newActionValue_int(4),
                                ACTIONHASH_PERMANENT);
  ddActionLocals_clear(&locals, object);
  // Each removal takes the newest entry of the name: the permanent x stays,
  // and so does the older local x behind it; y goes.
  EXPECT_EQ(intAt(object->properties, "x"), 4);
  EXPECT_EQ(ddActionHash_findValue(object->properties, "y").type, ACTIONVAL_UNDEF);
  // Only y went, which leaves the x entries 4, 2 and 1.
  EXPECT_EQ(object->properties->count, 3);
  EXPECT_EQ(locals.count, 0);
  ddActionObject_release(object);
}

// Once the local is deleted, the newest entry named x is the property itself. A clear that went by
// the name alone would remove that property.
TEST_F(LocalsTest, ALocalDeletedBeforeTheClearIsNotTouchedAgain) {
  _ddActionObject* object = newObject();
  ddActionHash_addValue(object->properties, text("x"), dd_newActionValue_int(1));
  _ddActionLocals locals;
  ddActionLocals_init(&locals);
  ddActionLocals_addLocal(&locals, object, text("x"), dd_newActionValue_int(2));
  // A script deletes the local while its context still runs.
  ddActionHash_removeValue(object->properties, "x");
  ddActionLocals_clear(&locals, object);
  // The property the local hid survives the clear.
  EXPECT_EQ(intAt(object->properties, "x"), 1);
  ddActionObject_release(object);
}

}  // namespace
