// Asset cross-reference values (CAssetXRefFieldValue.h) on real packs of
// OrvanComponents: adding, moving and removing references, the questions
// and the display string, the field bytes, and bytes that are not a value.

#include "CAssetXRefFieldValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "runtime/ObjectHeapOwner.h"
#include "support/PackBytes.h"

namespace {

const _GUID kContains = ID_AssetRelationContains;
const _GUID kReferences = ID_AssetRelationReferences;
const _GUID kVariant = ID_AssetRelationHasVariant;
const _GUID kAlternate = ID_AssetRelationHasAlternate;
// {01234567-89AB-CDEF-0123-456789ABCDEF}
const _GUID kOwnRelation = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

using tValue = ObjectHeapOwner<CAssetXRefFieldValue>;

tValue emptyValue() {
  CAssetXRefFieldValue* made = nullptr;
  EXPECT_EQ(1, CAssetXRefFieldValue::newObject(&made));
  return tValue(made);
}

char letterOf(const _GUID& relation) {
  if (relation == kContains) return 'C';
  if (relation == kReferences) return 'R';
  if (relation == kVariant) return 'V';
  if (relation == kAlternate) return 'A';
  return '?';
}

// Each entry as "name: C12 R13", in list order, after checking the walk's
// indexes.
std::vector<std::string> entriesOf(CAssetXRefFieldValue* value) {
  struct tWalk {
    std::vector<std::string> entries;
    u32 expectedReference = 0;
  } walked;
  auto handler = [](void* data, tXRefEnumerateState* state, unsigned char*) {
    auto* walk = static_cast<tWalk*>(data);
    if (state->entryIndex == walk->entries.size()) {
      walk->entries.push_back(state->name.getUTF8String() + ":");
      walk->expectedReference = 0;
    }
    EXPECT_EQ(walk->entries.size() - 1, state->entryIndex);
    EXPECT_EQ(walk->expectedReference++, state->referenceIndex);
    walk->entries.back() += " " + std::string(1, letterOf(state->relation)) + std::to_string(state->recordID);
    return 1;
  };
  EXPECT_EQ(1, value->enumerateXRefAssets_locked(handler, &walked));
  return walked.entries;
}

int hasValue(CAssetXRefFieldValue* value) {
  int has = -1;
  EXPECT_EQ(1, value->hasValue(&has));
  return has;
}

std::vector<unsigned char> coreBytes(CAssetXRefFieldValue* value) {
  int has = -1;
  CStdArray<unsigned char> bytes;
  EXPECT_EQ(1, value->getCoreValue(&has, &bytes));
  EXPECT_EQ(has, bytes.count ? 1 : 0);
  return std::vector<unsigned char>(bytes.elements, bytes.elements + bytes.count);
}

tValue fromBytes(const std::vector<unsigned char>& bytes, int expected = 1) {
  CStdArray<unsigned char> array;
  EXPECT_EQ(1, array.initialize(u32(bytes.size())));
  if (!bytes.empty()) std::memcpy(array.elements, bytes.data(), bytes.size());
  CAssetXRefFieldValue* made = nullptr;
  EXPECT_EQ(expected, CAssetXRefFieldValue::newObject(array, &made));
  return tValue(made);
}

std::string displayOf(CAssetXRefFieldValue* value) {
  CXString shown("left over");
  EXPECT_EQ(1, value->getDisplayString(&shown));
  return shown.getUTF8String();
}

// ---- Adding and removing

struct tAdd {
  _GUID relation;
  int recordID;
  const char* name;
};

struct tEditing {
  const char* name;
  std::vector<tAdd> adds;
  std::function<int(CAssetXRefFieldValue*)> then;  // may be null
  std::vector<std::string> entries;
};

class XRefEditing : public ::testing::TestWithParam<tEditing> {};

TEST_P(XRefEditing, KeepsOnePairOnceAndNoEmptyEntry) {
  const tEditing& c = GetParam();
  tValue value = emptyValue();
  for (const tAdd& add : c.adds) ASSERT_EQ(1, value->addReference(add.relation, add.recordID, CXString(add.name)));
  if (c.then) {
    ASSERT_EQ(1, c.then(value.get()));
  }
  EXPECT_EQ(c.entries, entriesOf(value.get()));
  EXPECT_EQ(c.entries.empty() ? 0 : 1, hasValue(value.get()));
  EXPECT_EQ(c.entries.empty(), coreBytes(value.get()).empty());
}

const auto removing = [](const _GUID& relation, int recordID) {
  return [=](CAssetXRefFieldValue* v) { return v->removeReference(relation, recordID); };
};
const auto removingAll = [](const _GUID& relation) {
  return [=](CAssetXRefFieldValue* v) { return v->removeAllReferences(relation); };
};

INSTANTIATE_TEST_SUITE_P(
    Cases, XRefEditing,
    ::testing::Values(
        tEditing{"FirstAdd", {{kContains, 12, "a.jpg"}}, nullptr, {"a.jpg: C12"}},
        tEditing{"SameAddTwice", {{kContains, 12, "a.jpg"}, {kContains, 12, "a.jpg"}}, nullptr, {"a.jpg: C12"}},
        tEditing{"NewNameMovesThePair", {{kContains, 12, "a.jpg"}, {kContains, 12, "b.jpg"}}, nullptr, {"b.jpg: C12"}},
        tEditing{"MoveIntoALaterEntry",
                 {{kContains, 1, "x"}, {kContains, 2, "y"}, {kContains, 1, "y"}},
                 nullptr,
                 {"y: C2 C1"}},
        tEditing{"MoveIntoAnEarlierEntry",
                 {{kContains, 2, "y"}, {kContains, 1, "x"}, {kContains, 3, "z"}, {kContains, 1, "y"}},
                 nullptr,
                 {"y: C2 C1", "z: C3"}},
        tEditing{"MoveLeavesAnEntryWithOtherPairs",
                 {{kContains, 1, "x"}, {kReferences, 1, "x"}, {kContains, 1, "y"}},
                 nullptr,
                 {"x: R1", "y: C1"}},
        tEditing{"TwoRelationsUnderOneName",
                 {{kContains, 13, "a.jpg"}, {kReferences, 13, "a.jpg"}},
                 nullptr,
                 {"a.jpg: C13 R13"}},
        tEditing{
            "NamesAreExact", {{kContains, 1, "a.jpg"}, {kContains, 2, "A.jpg"}}, nullptr, {"a.jpg: C1", "A.jpg: C2"}},
        tEditing{"RemoveMissingPair", {{kContains, 1, "a"}}, removing(kReferences, 1), {"a: C1"}},
        tEditing{"RemoveOneOfTwo", {{kContains, 1, "a"}, {kContains, 2, "a"}}, removing(kContains, 1), {"a: C2"}},
        tEditing{"RemoveTheLastPair", {{kContains, 1, "a"}}, removing(kContains, 1), {}},
        tEditing{"RemoveFromAnEmptyValue", {}, removing(kContains, 1), {}},
        tEditing{"RemoveAllOfAnUnusedRelation",
                 {{kContains, 1, "a"}, {kContains, 2, "b"}},
                 removingAll(kVariant),
                 {"a: C1", "b: C2"}},
        tEditing{
            "RemoveAllOfARelation",
            {{kContains, 1, "a"}, {kReferences, 2, "a"}, {kContains, 3, "b"}, {kVariant, 4, "c"}, {kContains, 5, "c"}},
            removingAll(kContains),
            {"a: R2", "c: V4"}},
        tEditing{"RemoveAllEmptiesTheValue", {{kContains, 1, "a"}, {kContains, 2, "b"}}, removingAll(kContains), {}},
        tEditing{"ClearValue", {{kContains, 1, "a"}}, [](CAssetXRefFieldValue* v) { return v->clearValue(); }, {}}),
    [](const ::testing::TestParamInfo<tEditing>& info) { return std::string(info.param.name); });

// ---- Questions

TEST(AssetXRefFieldValueTest, AnswersByRelationAndRecord) {
  tValue value = emptyValue();
  for (const tAdd& add :
       std::vector<tAdd>{{kContains, 5, "a"}, {kContains, 2, "b"}, {kReferences, 5, "c"}, {kOwnRelation, 9, "d"}})
    ASSERT_EQ(1, value->addReference(add.relation, add.recordID, CXString(add.name)));

  int contains = -1;
  ASSERT_EQ(1, value->containsReference(kReferences, 5, &contains));
  EXPECT_EQ(1, contains);
  ASSERT_EQ(1, value->containsReference(kReferences, 2, &contains));
  EXPECT_EQ(0, contains);

  CStdSet<int> ids;
  ids.add(99);
  ASSERT_EQ(1, value->getReferences(kContains, &ids));
  EXPECT_EQ(2u, ids.size());
  EXPECT_TRUE(ids.contains(2) && ids.contains(5));

  CStdSet<_GUID> relations;
  ASSERT_EQ(1, value->getRelations(&relations));
  EXPECT_EQ(3u, relations.size());
  EXPECT_TRUE(relations.contains(kContains) && relations.contains(kReferences) && relations.contains(kOwnRelation));

  // Record 5 stands under "a" and "c"; record 7 is not listed.
  CStdSet<int> asked;
  asked.add(2);
  asked.add(7);
  CStdMap<int, CXString> names;
  names.put(1, CXString("stale"));
  ASSERT_EQ(1, value->getReferencedItemNames(asked, &names));
  EXPECT_EQ(1u, names.size());
  CXString name;
  ASSERT_EQ(1, names.get(2, &name));
  EXPECT_EQ("b", name.getUTF8String());
}

TEST(AssetXRefFieldValueTest, TheWalkStopsEarlyOrFails) {
  tValue value = emptyValue();
  ASSERT_EQ(1, value->addReference(kContains, 1, CXString("a")));
  ASSERT_EQ(1, value->addReference(kContains, 2, CXString("b")));
  int calls = 0;
  auto stopping = [](void* data, tXRefEnumerateState*, unsigned char* goOn) {
    ++*static_cast<int*>(data);
    *goOn = 0;
    return 1;
  };
  EXPECT_EQ(1, value->enumerateXRefAssets_locked(stopping, &calls));
  EXPECT_EQ(1, calls);
  auto failing = [](void*, tXRefEnumerateState*, unsigned char*) { return 0; };
  EXPECT_EQ(0, value->enumerateXRefAssets_locked(failing, nullptr));
  tValue empty = emptyValue();
  EXPECT_EQ(1, empty->enumerateXRefAssets_locked(failing, nullptr)) << "an empty value calls nothing";
}

// ---- Display string

struct tDisplay {
  const char* name;
  std::vector<tAdd> adds;
  std::string shown;
};

class XRefDisplay : public ::testing::TestWithParam<tDisplay> {};

TEST_P(XRefDisplay, ListsNamesByRelationInRecordOrder) {
  tValue value = emptyValue();
  for (const tAdd& add : GetParam().adds)
    ASSERT_EQ(1, value->addReference(add.relation, add.recordID, CXString(add.name)));
  EXPECT_EQ(GetParam().shown, displayOf(value.get()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XRefDisplay,
    ::testing::Values(
        tDisplay{"Empty", {}, ""},
        tDisplay{"RecordOrder", {{kContains, 20, "b.tif"}, {kContains, 3, "a.jpg"}}, "Contains [a.jpg, b.tif]"},
        tDisplay{"ANameOncePerRecord", {{kContains, 2, "a"}, {kContains, 1, "a"}}, "Contains [a, a]"},
        tDisplay{"NamedRelations", {{kVariant, 1, "v"}, {kAlternate, 2, "w"}}, "HasAlternate [w], HasVariant [v]"},
        tDisplay{"TwoRelations",
                 {{kContains, 1, "a.jpg"}, {kContains, 2, "b.tif"}, {kReferences, 3, "c.eps"}},
                 "References [c.eps], Contains [a.jpg, b.tif]"},
        tDisplay{"OwnRelation", {{kOwnRelation, 1, "x"}}, "{01234567-89AB-CDEF-0123-456789ABCDEF} [x]"}),
    [](const ::testing::TestParamInfo<tDisplay>& info) { return std::string(info.param.name); });

TEST(AssetXRefFieldValueTest, DisplayStringsAreNotRead) {
  tValue value = emptyValue();
  ASSERT_EQ(1, value->addReference(kContains, 1, CXString("a")));
  takeError();
  EXPECT_EQ(0, value->setFromDisplayString(CXString("Contains [a]")));
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ((std::vector<std::string>{"a: C1"}), entriesOf(value.get()));
}

// ---- Field bytes

TEST(AssetXRefFieldValueTest, FieldBytesLoadBackEqual) {
  tValue value = emptyValue();
  for (const tAdd& add : std::vector<tAdd>{{kContains, 5, "a"}, {kReferences, -7, "b"}, {kOwnRelation, 9, "a"}})
    ASSERT_EQ(1, value->addReference(add.relation, add.recordID, CXString(add.name)));
  const std::vector<unsigned char> bytes = coreBytes(value.get());
  ASSERT_FALSE(bytes.empty());
  tValue loaded = fromBytes(bytes);
  ASSERT_TRUE(loaded);
  int equal = -1;
  ASSERT_EQ(1, value->isEqualCoreValue(loaded.get(), &equal));
  EXPECT_EQ(1, equal);
  EXPECT_EQ(entriesOf(value.get()), entriesOf(loaded.get()));
  EXPECT_EQ(bytes, coreBytes(loaded.get()));

  ASSERT_EQ(1, loaded->removeReference(kContains, 5));
  ASSERT_EQ(1, value->isEqualCoreValue(loaded.get(), &equal));
  EXPECT_EQ(0, equal);
  tValue empty = fromBytes({}), other = emptyValue();
  EXPECT_EQ(0, hasValue(empty.get()));
  ASSERT_EQ(1, empty->isEqualCoreValue(other.get(), &equal));
  EXPECT_EQ(1, equal);
  ASSERT_EQ(1, empty->isEqualCoreValue(value.get(), &equal));
  EXPECT_EQ(0, equal);
}

// The external bytes of a pack built by `fill`.
std::vector<unsigned char> externalBytes(const std::function<void(IPack*)>& fill, bool list = true) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, list ? createListPackInstance(&pack) : createRecPackInstance(&pack));
  fill(pack);
  EXPECT_EQ(kcomSuccess, pack->swap(1));
  return bytesOf(pack);
}

CInterfacePtr<IPack> reference(const _GUID& relation, int recordID) {
  CInterfacePtr<IPack> ref;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&ref));
  EXPECT_EQ(kcomSuccess, ref->putGUID("RlID"_4cc, relation));
  EXPECT_EQ(kcomSuccess, ref->putLong("RcID"_4cc, recordID));
  return ref;
}

// An entry named "a" with the given references.
CInterfacePtr<IPack> entry(const std::vector<CInterfacePtr<IPack>>& references) {
  CInterfacePtr<IPack> made, refs;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&made));
  EXPECT_EQ(kcomSuccess, createListPackInstance(&refs));
  for (IPack* ref : references) EXPECT_EQ(kcomSuccess, refs->appendPack(ref));
  EXPECT_EQ(kcomSuccess, made->putString("Name"_4cc, CXString("a")));
  EXPECT_EQ(kcomSuccess, made->putPack("Refs"_4cc, refs));
  return made;
}

TEST(AssetXRefFieldValueTest, BytesThatAreNotAValueAreRefused) {
  tValue value = emptyValue();
  ASSERT_EQ(1, value->addReference(kContains, 5, CXString("a")));
  const std::vector<unsigned char> good = coreBytes(value.get());
  std::vector<unsigned char> truncated(good.begin(), good.end() - 3);
  std::vector<unsigned char> bigSize = good;
  bigSize[0] = 0x7F;

  const std::vector<std::pair<const char*, std::vector<unsigned char>>> cases = {
      {"garbage", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"truncated", truncated},
      {"size beyond the bytes", bigSize},
      {"a record at the top", externalBytes([](IPack* p) { p->putLong(1, 2); }, false)},
      {"an entry without references", externalBytes([](IPack* p) { p->appendPack(entry({})); })},
      {"a pair twice", externalBytes([](IPack* p) {
         p->appendPack(entry({reference(kContains, 1)}));
         p->appendPack(entry({reference(kContains, 1)}));
       })},
      {"a record ID that is text", externalBytes([](IPack* p) {
         CInterfacePtr<IPack> ref = reference(kContains, 1);
         ref->putString("RcID"_4cc, CXString("1"));
         p->appendPack(entry({ref}));
       })},
      {"an entry without a name", externalBytes([](IPack* p) {
         CInterfacePtr<IPack> unnamed = entry({reference(kContains, 1)});
         unnamed->deleteItem("Name"_4cc);
         p->appendPack(unnamed);
       })},
      {"a reference that is not a record", externalBytes([](IPack* p) {
         CInterfacePtr<IPack> made = entry({}), refs;
         createListPackInstance(&refs);
         refs->appendString(CXString("x"));
         made->putPack("Refs"_4cc, refs);
         p->appendPack(made);
       })},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    tValue refused = fromBytes(bytes, 0);
    EXPECT_FALSE(refused);
    EXPECT_NE(0u, takeError());
  }
  tValue accepted = fromBytes(externalBytes([](IPack* p) {
    p->appendPack(entry({reference(kContains, 1), reference(kReferences, 1)}));
  }));
  ASSERT_TRUE(accepted);
  EXPECT_EQ((std::vector<std::string>{"a: C1 R1"}), entriesOf(accepted.get()));
}

}  // namespace
