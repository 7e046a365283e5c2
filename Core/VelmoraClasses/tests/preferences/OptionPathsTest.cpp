// Option paths: the key and selector readers over hostile texts, the
// well-known paths, and reading and writing sub-packs of record and list
// packs, where the byte search and the walk through IPack must agree.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CUtils.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "support/PackObjects.h"
#include "RefPack.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "support/TrackingPackDouble.h"

namespace {

constexpr _GUID kUserGUID = {0x98CA1422, 0x1234, 0x4ABC, {0x8D, 0xAB, 0xF9, 0x76, 0xC8, 0xAA, 0x12, 0x66}};

// A record pack marked with `mark` under 'Mark'.
CInterfacePtr<IPack> marked(int mark) {
  CInterfacePtr<IPack> pack = newRec();
  pack->putLong("Mark"_4cc, mark);
  return pack;
}

std::string bytesOf(IPack* pack) {
  unsigned size = 0;
  const unsigned char* bytes = nullptr;
  EXPECT_EQ(kcomSuccess, pack->getSize(&size));
  EXPECT_EQ(kcomSuccess, pack->getPtr(&bytes));
  std::string copy(reinterpret_cast<const char*>(bytes), size);
  pack->releasePtr();
  return copy;
}

int markOf(IPack* pack) {
  int mark = -1;
  pack->getLong("Mark"_4cc, &mark);
  return mark;
}

// A user entry of the list 'USRS', marked `mark` + 10: its identification
// (set by `identify`) and its general options 'SOpG', marked `mark`.
template <class Identify>
CInterfacePtr<IPack> userEntry(Identify identify, int mark) {
  CInterfacePtr<IPack> entry = marked(mark + 10);
  identify(entry.operator->());
  entry->putPack("SOpG"_4cc, marked(mark));
  return entry;
}

// The tree every read case runs on:
//   'Mark' 0, 'Cols' "blue", 'Nums' 7, 'Subs' {'Mark' 1, 'Leaf' {'Mark' 2}},
//   'USRS' [ {Mark 20, UUID "u:1]x", SOpG {Mark 10}},
//            {Mark 21, UUID <GUID>, SOpG {Mark 11}},
//            {Mark 22, ID 42, Name "n", SOpG {Mark 12}} ],
//   0 (the key 0) {'Mark' 3}.
CInterfacePtr<IPack> readTree() {
  CInterfacePtr<IPack> root = marked(0);
  root->putString("Cols"_4cc, CXString("blue"));
  root->putLong("Nums"_4cc, 7);
  CInterfacePtr<IPack> sub = marked(1);
  sub->putPack("Leaf"_4cc, marked(2));
  root->putPack("Subs"_4cc, sub);
  CInterfacePtr<IPack> users = newList();
  users->appendPack(userEntry([](IPack* e) { e->putString("UUID"_4cc, CXString("u:1]x")); }, 10));
  users->appendPack(userEntry([](IPack* e) { e->putGUID("UUID"_4cc, kUserGUID); }, 11));
  users->appendPack(userEntry(
      [](IPack* e) {
        e->putLong("ID  "_4cc, 42);
        e->putString("Name"_4cc, CXString("n"));
      },
      12));
  root->putPack("USRS"_4cc, users);
  root->putPack(0, marked(3));
  return root;
}

struct tReadCase {
  const char* path;
  // The 'Mark' of the pack found, -1 for a list (3 entries), -2 for a
  // failure.
  int mark;
};

constexpr int kList = -1;
constexpr int kFails = -2;

const tReadCase kReadCases[] = {
    {"", 0},
    {"/", 0},
    {"Subs", 1},
    {"/Subs/Leaf", 2},
    {"//Subs///Leaf/", 2},
    {"SubsLeaf", 2},  // a fifth character starts the next key
    {"S\\ubs/Le\\af", 2},
    {"Subs/Leaf/Nope", kFails},
    {"Nope", kFails},
    {"Cols", kFails},  // a string item
    {"Nums", kFails},  // a number item
    {"//", 3},         // a key of no characters: the key 0
    {":", kFails},     // ':' reads as the key 0, and again in the pack found
    {"USRS/[UUID]:[u\\:1\\]x]", 20},
    {"USRS/[UUID]:[u\\:1\\]x]/SOpG", 10},
    {"USRS/[UUID]:[U\\:1\\]X]/SOpG", kFails},  // a string matches in its own case
    {"USRS/[UUID]:[{98ca1422-1234-4abc-8dab-f976c8aa1266}]/SOpG", 11},
    {"USRS/[UUID]:[{98CA1422-1234-4ABC-8DAB-F976C8AA1266}]/SOpG", 11},
    {"USRS/[ID  ]:[42]/SOpG", 12},
    {"USRS/[ID  :Name]:[42:n]/SOpG", 12},
    {"USRS/[Name:ID  ]:[n:42]/SOpG", 12},
    {"USRS/[ID  ]:[43]/SOpG", kFails},
    {"USRS/[ID  :Name]:[42:m]/SOpG", kFails},
    {"USRS/[]:[]", kList},
    {"USRS/[UUID:ID  ]:[x]", kFails},    // two keys, one value
    {"USRS/[UUID]:[u\\:1\\]x", kFails},  // the value is never ended
    {"USRS/[UUID]:[u/SOpG", kFails},
    {"USRS/[UUID]:[x[y]", kFails},
    {"USRS/[ID  ]:[42]/SOpG/Mark", kFails},
    {"USRS/[ID  ]:[42]", 22},
    {"USRS/[ID  ]:[42]\\", kFails},  // the dropped backslash leaves the key 0
};

class OptionPathRead : public ::testing::TestWithParam<tReadCase> {};

TEST_P(OptionPathRead, FindsThePackOrFailsWithThePath) {
  const tReadCase& c = GetParam();
  CInterfacePtr<IPack> root = readTree();
  const std::string before = bytesOf(root);
  const CXString path(c.path);
  IPack* found = reinterpret_cast<IPack*>(0x1);
  uerResetError();
  const int ok = CUtils::getOptionsPackByPath(root, path, &found);
  EXPECT_EQ(c.mark != kFails, ok == 1);
  if (ok) {
    CInterfacePtr<IPack> held(found);
    found->Release();
    unsigned entries = 0;
    if (c.mark == kList) {
      EXPECT_EQ(kcomSuccess, found->countItems(&entries));
      EXPECT_EQ(3u, entries);
    } else {
      EXPECT_EQ(c.mark, markOf(found));
    }
  } else {
    EXPECT_EQ(reinterpret_cast<IPack*>(0x1), found);
    EXPECT_EQ(c.path, pendingErrorParam());
    EXPECT_EQ(unsigned(kerrOptionPath), takeError());
  }
  EXPECT_EQ(before, bytesOf(root));
}

// The walk through IPack, which change-tracking packs take, finds the same
// packs as the byte search.
TEST_P(OptionPathRead, TheWalkThroughTheInterfaceAgrees) {
  const tReadCase& c = GetParam();
  CInterfacePtr<IPack> root = readTree();
  const CXString path(c.path);
  CInterfacePtr<IPack> bySearch;
  CInterfacePtr<IPack> byWalk;
  const int searched = CUtils::getOptionsPackByPath(root, path, &bySearch);
  uerResetError();
  const int walked = getOptionsPackByPathLocal(root, path.getUCharPtrReadOnlyTerminated(), &byWalk);
  ASSERT_EQ(searched, walked);
  if (searched) {
    EXPECT_EQ(bytesOf(bySearch), bytesOf(byWalk));
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, OptionPathRead, ::testing::ValuesIn(kReadCases));

TEST(OptionPathRead, AnEntryTheBytesCannotDecideOnIsLeftToTheInterface) {
  // A 'text' item under a selector key stops the byte search; the walk
  // through the interface matches it by its text.
  CInterfacePtr<IPack> root = newRec();
  CInterfacePtr<IPack> list = newList();
  CInterfacePtr<IPack> entry = marked(5);
  const char name[] = "abc";
  entry->putItemPtr("Name"_4cc, "text"_4cc, reinterpret_cast<const unsigned char*>(name), 3);
  list->appendPack(entry);
  root->putPack("List"_4cc, list);
  CInterfacePtr<IPack> found;
  ASSERT_EQ(1, CUtils::getOptionsPackByPath(root, CXString("List/[Name]:[abc]"), &found));
  EXPECT_EQ(5, markOf(found));
}

TEST(OptionPathRead, AChangeTrackingRootIsWalkedThroughTheInterface) {
  // After an empty selector the byte search answers the list and ignores
  // the rest, while the walk looks the rest up in the list itself.
  CInterfacePtr<IPack> plain = newRec();
  CInterfacePtr<IPack> list = newList();
  list->appendPack(marked(1));
  plain->putPack("List"_4cc, list);
  const CXString path("List/[]:[]/Mark");
  EXPECT_EQ(1, CUtils::getOptionsPackByPath(plain, path, nullptr));

  auto* const tracking = new CTrackingPackDouble(plain);
  CInterfacePtr<IPack> root(tracking);
  tracking->Release();
  EXPECT_EQ(0, CUtils::getOptionsPackByPath(root, path, nullptr));
  EXPECT_EQ(unsigned(kerrOptionPath), takeError());
  EXPECT_EQ(1u, tracking->trackingQuestions);
  ASSERT_EQ(1, CUtils::setOptionsPackByPath(root, CXString("Subs/[Name]:[n]"), marked(6)));
  CInterfacePtr<IPack> found;
  ASSERT_EQ(1, CUtils::getOptionsPackByPath(root, CXString("Subs/[Name]:[n]"), &found));
  EXPECT_EQ(6, markOf(found));
}

TEST(OptionPathRead, AListRootFailsWithThePath) {
  CInterfacePtr<IPack> list = newList();
  list->appendPack(marked(1));
  uerResetError();
  EXPECT_EQ(0, CUtils::getOptionsPackByPath(list, CXString("Mark"), nullptr));
  EXPECT_EQ("Mark", pendingErrorParam());
  EXPECT_EQ(unsigned(kerrOptionPath), takeError());
}

TEST(OptionPathRead, ANullRootFailsWithoutAnError) {
  uerResetError();
  EXPECT_EQ(0, CUtils::getOptionsPackByPath(nullptr, CXString("Subs"), nullptr));
  EXPECT_EQ(0u, takeError());
}

struct tWriteCase {
  const char* path;
  // The 'Mark' read back at `readBack` after the write, or kFails when the
  // write fails.
  const char* readBack;
  int mark;
};

const tWriteCase kWriteCases[] = {
    {"Subs/Leaf", "Subs/Leaf", 99},
    {"Subs/New /Deep", "/Subs/New /Deep", 99},
    {"Fres/[KeyA:KeyB]:[a\\:b:7]/Opts", "Fres/[KeyA:KeyB]:[a\\:b:7]/Opts", 99},
    {"USRS/[ID  ]:[42]/SOpG", "USRS/[ID  ]:[42]/SOpG", 99},
    {"USRS/[ID  ]:[77]/SOpG", "USRS/[ID  ]:[77]/SOpG", 99},
    {"//", "//", 99},                    // the key 0
    {"Cols/Under", nullptr, kFails},     // a string item is no pack
    {"Subs/Nums/x", "Subs/Nums/x", 99},  // created where missing
    {"USRS/[UUID:ID  ]:[x]/SOpG", nullptr, kFails},
    {"USRS/[UUID]:[never ended", nullptr, kFails},
    {"Subs/::::", nullptr, kFails},  // keys 0 for ever, until the nesting limit
};

class OptionPathWrite : public ::testing::TestWithParam<tWriteCase> {};

TEST_P(OptionPathWrite, StoresACopyOrLeavesTheTreeAsItWas) {
  const tWriteCase& c = GetParam();
  CInterfacePtr<IPack> root = readTree();
  const std::string before = bytesOf(root);
  CInterfacePtr<IPack> value = marked(c.mark == kFails ? 99 : c.mark);
  uerResetError();
  const int ok = CUtils::setOptionsPackByPath(root, CXString(c.path), value);
  ASSERT_EQ(c.mark != kFails, ok == 1);
  if (!ok) {
    EXPECT_EQ(c.path, pendingErrorParam());
    EXPECT_EQ(unsigned(kerrOptionPath), takeError());
    // Levels above the failing one are stored back only after success.
    EXPECT_EQ(before, bytesOf(root));
    return;
  }
  value->putLong("Mark"_4cc, 1000);  // the tree holds a copy
  CInterfacePtr<IPack> found;
  ASSERT_EQ(1, CUtils::getOptionsPackByPath(root, CXString(c.readBack), &found));
  EXPECT_EQ(c.mark, markOf(found));
  // What was there besides stays.
  CInterfacePtr<IPack> other;
  EXPECT_EQ(1, CUtils::getOptionsPackByPath(root, CXString("USRS/[UUID]:[u\\:1\\]x]/SOpG"), &other));
}

INSTANTIATE_TEST_SUITE_P(Paths, OptionPathWrite, ::testing::ValuesIn(kWriteCases));

TEST(OptionPathWrite, AtTheRootTheValueReplacesTheWholeContent) {
  CInterfacePtr<IPack> root = readTree();
  CInterfacePtr<IPack> list = newList();
  list->appendPack(marked(4));
  ASSERT_EQ(1, CUtils::setOptionsPackByPath(root, CXString("/"), list));
  EXPECT_EQ(bytesOf(list), bytesOf(root));
  // A pack written over itself stays whole.
  ASSERT_EQ(1, CUtils::setOptionsPackByPath(root, CXString(""), root));
  EXPECT_EQ(bytesOf(list), bytesOf(root));
}

TEST(OptionPathWrite, TheUserPathMakesOneEntryAndThenReplacesIt) {
  const CXString uid("U:{98ca1422-0000}:a/b");
  CXString path;
  CUtils::getUserOptionsPath(uid, &path);
  path = path + "/SOpG";
  CInterfacePtr<IPack> root = newRec();
  ASSERT_EQ(1, CUtils::setOptionsPackByPath(root, path, marked(1)));
  ASSERT_EQ(1, CUtils::setOptionsPackByPath(root, path, marked(2)));
  CInterfacePtr<IPack> users;
  ASSERT_EQ(kcomSuccess, root->getPack("USRS"_4cc, &users));
  unsigned entries = 0;
  users->countItems(&entries);
  ASSERT_EQ(1u, entries);
  CInterfacePtr<IPack> entry;
  ASSERT_EQ(kcomSuccess, users->getIndPack(0, &entry));
  CXString stored;
  ASSERT_EQ(kcomSuccess, entry->getString("UUID"_4cc, &stored));
  EXPECT_EQ(utf8Of(uid), utf8Of(stored));
  CInterfacePtr<IPack> options;
  ASSERT_EQ(kcomSuccess, entry->getPack("SOpG"_4cc, &options));
  EXPECT_EQ(2, markOf(options));
}

TEST(OptionPathWrite, AChangeTrackingTreeIsChangedInPlaceAtAnExistingPath) {
  CInterfacePtr<IPack> root;
  ASSERT_EQ(1, CRefPack::createFromPack(readTree(), &root));
  CInterfacePtr<IPack> before;
  ASSERT_EQ(1, CUtils::getOptionsPackByPath(root, CXString("/Subs/Leaf"), &before));
  ASSERT_EQ(1, CUtils::setOptionsPackByPath(root, CXString("/Subs/Leaf"), marked(7)));
  ASSERT_EQ(1, CUtils::setOptionsPackByPath(root, CXString("/Subs"), marked(8)));
  CInterfacePtr<IPack> sub;
  ASSERT_EQ(1, CUtils::getOptionsPackByPath(root, CXString("/Subs"), &sub));
  EXPECT_EQ(8, markOf(sub));
  EXPECT_EQ(7, markOf(before)) << "a node handed out before sees the write";
}

TEST(OptionPathWrite, NullRootOrValueFailWithoutAnError) {
  CInterfacePtr<IPack> pack = newRec();
  uerResetError();
  EXPECT_EQ(0, CUtils::setOptionsPackByPath(nullptr, CXString("a"), pack));
  EXPECT_EQ(0, CUtils::setOptionsPackByPath(pack, CXString("a"), nullptr));
  EXPECT_EQ(0u, takeError());
}

TEST(OptionPathText, EscapesAndWellKnownPaths) {
  CXString escaped;
  CUtils::escapeOptionsPathPart(CXString("a\\b/c:d[e]f"), &escaped);
  EXPECT_EQ("a\\\\b\\/c\\:d\\[e\\]f", utf8Of(escaped));
  CXString path;
  CUtils::getUserOptionsPath(CXString("u:1"), &path);
  EXPECT_EQ("/USRS/[UUID]:[u\\:1]", utf8Of(path));
  CUtils::getApplicationOptionsPath(CXString("u"), 0, &path);
  EXPECT_EQ("/USRS/[UUID]:[u]/MoPr/[UID ]:[com.orvan.velmora]", utf8Of(path));
  CUtils::getApplicationOptionsPath(CXString("u"), 1, &path);
  EXPECT_EQ("/USRS/[UUID]:[u]/MoPr/[UID ]:[com.orvan.velmora]/SOpG", utf8Of(path));
}

TEST(OptionPathText, KeysReadAndPrint) {
  struct {
    std::u16string path;
    unsigned key;
    size_t restAt;
  } const cases[] = {
      {u"Cols", "Cols"_4cc, 4},
      {u"//Cols/x", "Cols"_4cc, 6},
      {u"ColsMore", "Cols"_4cc, 4},
      {u"UID ", "UID "_4cc, 4},
      {u"ab", 0x6162, 2},
      {u"a\\:b]", 0x613A62, 4},
      {u"ab\\", 0x6162, 3},  // the backslash at the end is dropped
      {u":x", 0, 0},
      {u"\u0141bcd", 0x41626364, 4},  // low 8 bits only
      {u"", 0, 0},
  };
  for (const auto& c : cases) {
    const unsigned short* cursor = reinterpret_cast<const unsigned short*>(c.path.c_str());
    const unsigned short* const start = cursor;
    EXPECT_EQ(c.key, CUtils::optGetKeyUnicode(&cursor)) << utf8Of(textOf(c.path));
    EXPECT_EQ(c.restAt, size_t(cursor - start)) << utf8Of(textOf(c.path));
  }
  EXPECT_EQ(u"Cols", unitsOf(CUtils::keyToString("Cols"_4cc)));
  EXPECT_EQ(std::u16string(u"\0\0ab", 4), unitsOf(CUtils::keyToString(0x6162)));
}

TEST(OptionPathText, SelectorsStayInsideTheirArraysAndTheText) {
  struct {
    std::u16string path;
    unsigned maxCount;
    int ok;
    unsigned count;
    size_t restAt;
  } const cases[] = {
      {u"[UUID]:[u\\:1]/SOpG", 5, 1, 1, 13},
      {u"[]:[]/x", 5, 1, 0, 5},
      {u"[a:b:c:d:e:f:g]:[1:2:3:4:5:6:7]", 5, 0, 0, 0},  // the sixth key is no key
      {u"[a:b]:[1:2]", 1, 1, 1, 6},                      // one key, and the next text as its value
      {u"[a]:[1]", 9, 1, 1, 7},                          // never more than five
      {u"[a]:[x\\", 5, 0, 0, 0},                         // a backslash at the very end
      {u"[a]:[x", 5, 0, 0, 0},
      {u"[a:b]:[x:", 5, 0, 0, 0},
      {u"[a\\", 5, 0, 0, 0},
      {u"[", 5, 1, 0, 1},
  };
  for (const auto& c : cases) {
    unsigned keys[6] = {7, 7, 7, 7, 7, 7};
    CXString values[6];
    values[5] = "guard";
    unsigned count = 99;
    const unsigned short* cursor = reinterpret_cast<const unsigned short*>(c.path.c_str());
    const unsigned short* const start = cursor;
    const std::string label = utf8Of(textOf(c.path));
    EXPECT_EQ(c.ok, CUtils::optGetKeysValuesUnicode(&cursor, keys, values, c.maxCount, &count)) << label;
    EXPECT_EQ(7u, keys[5]) << label;
    EXPECT_EQ("guard", utf8Of(values[5])) << label;
    EXPECT_EQ(c.ok ? c.count : 99u, count) << label;
    EXPECT_EQ(c.restAt, size_t(cursor - start)) << label;
  }
}

}  // namespace
