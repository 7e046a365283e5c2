// Field definitions (CFieldDefinition.h) made from real field definition
// packs of OrvanComponents: the flags and indexing answers, the options,
// names and descriptions, who may edit the field (a logged-in session over
// the server doubles), what a reset takes away, packs that are not
// definitions, and the string-enumeration orders over a string-list table
// double whose changes arrive through its listener channel.

#include "CFieldDefinition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CGUIDUtils.h"
#include "CLayout.h"
#include "CModuleField.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "InstalledLocales.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "items/StringEnumTestSupport.h"
#include "runtime/ObjectHeapOwner.h"
#include "session/SessionTestSupport.h"
#include "uiuLanguage.h"

namespace {

// {6B1F2E3D-4C5B-4A69-8877-665544332211}
const _GUID kField = {0x6B1F2E3D, 0x4C5B, 0x4A69, {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}};
// {0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}
const _GUID kRelated = {0x0F1E2D3C, 0x4B5A, 0x6978, {0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0}};

// A layout that makes nothing: the definitions only hold it.
class TestLayout : public CLayout {
 public:
  // CObjectHeap is a virtual base, so the most derived class must initialise it itself; whatever
  // CLayout passes to it is ignored here.
  TestLayout() : CObjectHeap("Layout") {}
  void reset() override {}
};

// An EXPECT is used because an ASSERT cannot stand in a function that returns a value. After a
// failure the pack is returned as it is, so the caller's next use of it may fail too.
CInterfacePtr<IPack> record() {
  CInterfacePtr<IPack> pack;
  EXPECT_FALSE(comFailed(createRecPackInstance(&pack)));
  return pack;
}

CInterfacePtr<IPack> listPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_FALSE(comFailed(createListPackInstance(&pack)));
  return pack;
}

// A definition pack of a field of `type`, short ID 7, named "Title" under
// language 0, with the options `fill` puts in.
CInterfacePtr<IPack> definitionPack(int type, const std::function<void(IPack*)>& fill = {}) {
  // The options are filled before they go into the pack, so the result does not depend on whether
  // putPack copies or shares them. Each of the six items put below is required:
  // BrokenPacksGiveNoDefinition removes them one by one and gets no definition.
  auto pack = record(), names = record(), options = record();
  names->putString(0, CXString("Title"));
  if (fill) fill(options);
  pack->putLong(34, 7);
  pack->putGUID(44, kField);
  pack->putPack("Nmes"_4cc, names);
  pack->putLong(36, type);
  // The indexing bits: 0x5 sets bits 0 and 2, which ScalarsAndIndexingComeFromThePack reads back
  // as indexed for sorting and for words but not for content.
  pack->putLong(33, 0x5);
  pack->putPack(46, options);
  return pack;
}

class FieldDefinitionTest : public ::testing::Test {
 protected:
  // Drops an error left by an earlier test, so that the error codes checked here come from this
  // test's own calls.
  void SetUp() override { uerResetError(); }

  // The returned owner holds the reference that newObject hands out. The layout is a member of the
  // fixture and so outlives the fields, which are locals of the test bodies. Without a session the
  // field still answers everything that its pack holds.
  ObjectHeapOwner<CFieldDefinition> make(IPack* pack, CVelmoraSession* session = nullptr) {
    CFieldDefinition* made = nullptr;
    EXPECT_EQ(1, CFieldDefinition::newObject(session, layout.get(), pack, &made));
    return ObjectHeapOwner<CFieldDefinition>(made);
  }

  ObjectHeapOwner<TestLayout> layout{new TestLayout};
};

TEST_F(FieldDefinitionTest, FlagsDefaultByTypeAndAnswerTheirBits) {
  // Without stored flags the default depends on the type: type 10 gets 0, type 0 gets 140, which
  // is 0x8C, three set bits beside the three answers of 1 for adding, updating and using all
  // matches. The two "show" answers are 1 unless stored flags turn them off: 0x600 hides the field
  // in the sort popup, 0x1870 in the find window.
  struct {
    int type;
    int storedFlags;  // -1: no 'fFlg'
    u32 flags;
    int add, update, all, mandatory, sortPopup, findWindow;
  } const cases[] = {
      {10, -1, 0, 0, 0, 0, 0, 1, 1},
      {0, -1, 140, 1, 1, 1, 0, 1, 1},
      {2, 0x200 | 0x400, 0x600, 0, 0, 0, 1, 0, 1},
      {0, 0x800 | 0x20 | 0x40 | 0x1000 | 0x10, 0x1870, 0, 0, 0, 0, 1, 0},
  };
  for (const auto& c : cases) {
    // Type and stored flags share one number in the trace: type 2 with 0x600 (1536) shows as
    // 201536, type 10 without flags as 999999.
    SCOPED_TRACE(c.type * 100000 + c.storedFlags);
    auto field = make(definitionPack(c.type, [&](IPack* options) {
      // The item is left out, not stored as -1, because only a missing item brings in the default
      // of the type.
      if (c.storedFlags >= 0) options->putLong("fFlg"_4cc, c.storedFlags);
    }));
    u32 flags = 0;
    // The outputs start at -1, a value no case expects, so a getter that leaves its output alone
    // is caught.
    int add = -1, addSecond = -1, update = -1, updateSecond = -1, updateThird = -1, save = -1, all = -1;
    int mandatory = -1, sortPopup = -1, findWindow = -1;
    ASSERT_EQ(1, field->getFlags(&flags));
    EXPECT_EQ(c.flags, flags);
    field->getFieldLinkingModeForAdding(&add, &addSecond);
    field->getFieldLinkingModeForUpdating(&update, &updateSecond, &updateThird);
    field->getFieldLinkingModeForSaving(&save);
    field->getFieldLinkingUseAllMatchingFields(&all);
    field->isMandatory(&mandatory);
    field->showInSortPopup(&sortPopup);
    field->showInFindWindow(&findWindow);
    EXPECT_EQ(c.add, add);
    EXPECT_EQ(c.update, update);
    EXPECT_EQ(c.all, all);
    // These four answers are single bits of the flags, so they are worked out here instead of
    // being listed in the table: 0x1870 contains 0x10, 0x20, 0x40 and 0x1000 and makes all four 1,
    // while 140 and 0x600 contain none of them.
    EXPECT_EQ(int((flags & 0x20) != 0), addSecond);
    EXPECT_EQ(int((flags & 0x40) != 0), updateSecond);
    EXPECT_EQ(int((flags & 0x1000) != 0), updateThird);
    EXPECT_EQ(int((flags & 0x10) != 0), save);
    EXPECT_EQ(c.mandatory, mandatory);
    EXPECT_EQ(c.sortPopup, sortPopup);
    EXPECT_EQ(c.findWindow, findWindow);
  }
}

TEST_F(FieldDefinitionTest, ScalarsAndIndexingComeFromThePack) {
  auto pack = definitionPack(3, [](IPack* options) { options->putLong("fVlI"_4cc, 2); });
  // Item 37, the value table name, is optional: the other tests create their definitions without
  // it.
  pack->putString(37, CXString("Sub"));
  auto field = make(pack);
  u32 id = 0, type = 0, interpretation = 0, indexing = 0;
  _GUID uid = {};
  CXString table;
  int sorted = -1, content = -1, words = -1;
  field->getShortID(&id);
  field->getFieldUID(&uid);
  field->getFieldType(&type);
  field->getValueInterpretation(&interpretation);
  field->getIndexing(&indexing);
  field->getValueTableName(&table);
  field->isSortIndexed(&sorted);
  field->isContentIndexed(&content);
  field->isWordIndexed(&words);
  EXPECT_EQ(7u, id);
  EXPECT_TRUE(uid == kField);
  EXPECT_EQ(3u, type);
  EXPECT_EQ(2u, interpretation);
  EXPECT_EQ(0x5u, indexing);
  EXPECT_EQ("Sub", table.getUTF8String());
  EXPECT_EQ(1, sorted);
  EXPECT_EQ(0, content);
  EXPECT_EQ(1, words);
}

// Only enabled entries that name their validator count.
TEST_F(FieldDefinitionTest, ValidatorsCountOnlyWhenEnabled) {
  // An entry counts only with both parts. The third row leaves 'Enbl' out, which reads as disabled
  // although its `enabled` column says 1, and the last row shows that any nonzero value, here 7,
  // enables.
  struct {
    int hasEnabled, enabled, hasUID;
    int counted;
  } const cases[] = {{1, 0, 1, 0}, {1, 1, 0, 0}, {0, 1, 1, 0}, {1, 1, 1, 1}, {1, 7, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hasEnabled * 100 + c.enabled * 10 + c.hasUID);
    auto field = make(definitionPack(0, [&](IPack* options) {
      auto list = listPack(), entry = record();
      if (c.hasEnabled) entry->putLong("Enbl"_4cc, c.enabled);
      if (c.hasUID) entry->putGUID("GUID"_4cc, kRelated);
      list->appendPack(entry);
      options->putPack("VlCn"_4cc, list);
    }));
    int present = -1;
    ASSERT_EQ(1, field->hasValidators(&present));
    EXPECT_EQ(c.counted, present);
  }
}

TEST_F(FieldDefinitionTest, NamesFallBackToLanguageZero) {
  // One above the default language is certain to differ from it, so the names exist under 0 and
  // `other` but not under the default. If the default were 9, the names would lie under 0 and 10,
  // and the lookup under 11 would find nothing.
  const unsigned other = uiuGetModuleDefaultLanguage() + 1;
  auto pack = definitionPack(0);
  CInterfacePtr<IPack> names;
  ASSERT_FALSE(comFailed(pack->getPack("Nmes"_4cc, &names)));
  names->putString(other, CXString("Titel"));
  // The names are put back after the change, so the definition pack has the new entry whether
  // getPack handed out a copy or the stored pack.
  pack->putPack("Nmes"_4cc, names);
  auto field = make(pack);
  CXString name;
  int found = -1;
  // The overload without a language looks under the default language first, finds no entry there
  // and falls back to language 0.
  ASSERT_EQ(1, field->getName(&name));
  EXPECT_EQ("Title", name.getUTF8String());
  ASSERT_EQ(1, field->getName(other, &name, &found));
  EXPECT_EQ(1, found);
  EXPECT_EQ("Titel", name.getUTF8String());
  // Asked for a given language, getName does not fall back. A missing entry is no failure: the
  // call returns 1, sets found to 0 and leaves the string as it was.
  name = CXString("kept");
  ASSERT_EQ(1, field->getName(other + 1, &name, &found));
  EXPECT_EQ(0, found);
  EXPECT_EQ("kept", name.getUTF8String());

  // Without the default language nor language 0 there is no name.
  auto bare = definitionPack(0);
  // An empty names pack still counts as present, so the definition is created and only the lookup
  // of the name fails.
  bare->putPack("Nmes"_4cc, record());
  EXPECT_EQ(0, make(bare)->getName(&name));
}

TEST_F(FieldDefinitionTest, DescriptionsFormulaAndInitialValue) {
  auto field = make(definitionPack(0, [](IPack* options) {
    auto descriptions = record();
    descriptions->putString(9, CXString("Beschreibung"));
    options->putPack("Desc"_4cc, descriptions);
    options->putLong("FVMd"_4cc, 1);
    options->putString("DFFm"_4cc, CXString("1+1"));
  }));
  CXString value;
  int found = -1;
  tFieldValueMode mode = -1;
  ASSERT_EQ(1, field->getDescription(9, &found, &value));
  EXPECT_EQ(1, found);
  EXPECT_EQ("Beschreibung", value.getUTF8String());
  // As with names, a description missing in the language asked for is reported through found,
  // while the call itself succeeds.
  ASSERT_EQ(1, field->getDescription(8, &found, &value));
  EXPECT_EQ(0, found);
  field->getValueMode(&mode);
  EXPECT_EQ(1, mode);
  ASSERT_EQ(1, field->getFormula(&value));
  EXPECT_EQ("1+1", value.getUTF8String());
  // The old text must vanish: a definition without an initial value gives the empty string and
  // success, unlike getName with a language, which leaves the output alone.
  value = CXString("stale");
  ASSERT_EQ(1, field->getInitialValue(&value));
  EXPECT_EQ("", value.getUTF8String());

  auto plain = make(definitionPack(0));
  plain->getValueMode(&mode);
  EXPECT_EQ(0, mode);
}

TEST_F(FieldDefinitionTest, MultipleLanguagesInformationByKind) {
  _GUID languageField = {};
  // The UID expected for kind 1 is derived from the field's own UID and language 9, the same two
  // values that the packs below carry.
  ASSERT_EQ(1, CGUIDUtils::createLanguageFieldUID(kField, 9, &languageField));
  // The kind decides which UID comes back. Kind 0, or no kind, gives the field's own UID even when
  // a related one is stored; kind 1 gives the UID derived for the language and passes over the
  // related one; kind 2 gives the related UID, or NULL_GUID when none is stored.
  struct {
    int kind;  // -1: no 'MlFT'
    int withRelated;
    _GUID expected;
  } const cases[] = {
      {-1, 1, kField}, {0, 0, kField}, {1, 1, languageField}, {2, 1, kRelated}, {2, 0, NULL_GUID},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind * 10 + c.withRelated);
    auto field = make(definitionPack(0, [&](IPack* options) {
      if (c.kind >= 0) options->putLong("MlFT"_4cc, c.kind);
      options->putLong("Lang"_4cc, 9);
      if (c.withRelated) options->putGUID("MLPF"_4cc, kRelated);
    }));
    int kind = -1;
    unsigned language = 0;
    _GUID uid = {};
    ASSERT_EQ(1, field->getMultipleLanguagesInformation(&kind, &language, &uid));
    EXPECT_EQ(c.kind < 0 ? 0 : c.kind, kind);
    EXPECT_EQ(9u, language);
    EXPECT_TRUE(uid == c.expected);
    // Each output may be null, for callers that want only some of the answers.
    EXPECT_EQ(1, field->getMultipleLanguagesInformation(nullptr, nullptr, nullptr));
  }
}

TEST_F(FieldDefinitionTest, AssetUsageLoggingFollowsTheListedUsages) {
  auto field = make(definitionPack(0, [](IPack* options) {
    int usages[] = {2, 5};
    options->putLongArray("AUEL"_4cc, usages, 2);
  }));
  auto unlisted = make(definitionPack(0));
  // 1 and 6 lie just outside the listed 2 and 5. A field without the list answers 0 for every
  // usage asked here, and the call still succeeds.
  for (int usage : {1, 2, 5, 6}) {
    int enabled = -1;
    ASSERT_EQ(1, field->isAssetUsageLoggingEnabled(usage, &enabled));
    EXPECT_EQ(int(usage == 2 || usage == 5), enabled) << usage;
    ASSERT_EQ(1, unlisted->isAssetUsageLoggingEnabled(usage, &enabled));
    EXPECT_EQ(0, enabled);
  }
}

// The editor list 'ERLs': raw UTF-16 items without terminator.
CInterfacePtr<IPack> editors(const std::vector<std::u16string>& ids) {
  // Each item is stored by its byte length, two bytes for a UTF-16 unit, so "R:{0}:Editor" takes
  // 24 bytes. The reader has to go by that length, since no zero marks the end.
  auto list = listPack();
  for (const auto& id : ids)
    list->appendPtr("UChr"_4cc, reinterpret_cast<const unsigned char*>(id.data()), unsigned(id.size() * 2));
  return list;
}

TEST_F(FieldDefinitionTest, EditabilityFollowsFieldKindFlagsAndEditorList) {
  inChildProcess([this] {
    StartedLibrary library;
    RecordingUserInfo userInfo, adminInfo;
    adminInfo.administrator = 1;
    ServerDouble server;
    server.context.roles = {"R:{0}:Editors"};
    const std::string uidText = server.context.uid;
    // Each byte becomes one UTF-16 unit, which is right only as long as the user ID is plain
    // ASCII.
    const std::u16string uid(uidText.begin(), uidText.end());
    CInterfacePtr<CVelmoraSession> user = remoteSession(&userInfo, &server);
    CInterfacePtr<CVelmoraSession> admin = remoteSession(&adminInfo, &server);
    ASSERT_TRUE(user && admin);
    // `editable` speaks for the field alone and is 0 just for the formula field and the three
    // fixed IDs. The answer for the user also needs flag 0x1. Flag 0x100 then limits editing to
    // the listed users and roles, which an administrator passes without being listed, though not
    // without 0x1. "R:{0}:Editor" does not match the role "R:{0}:Editors": a shared beginning is
    // not enough.
    struct {
      const char* what;
      _GUID field;
      int formula;
      int flags;
      std::vector<std::u16string> listed;  // "-": no 'ERLs'
      int editable, byUser, byAdmin;
    } const cases[] = {
        {"editing flag set", kField, 0, 0x1, {u"-"}, 1, 1, 1},
        {"editing flag clear", kField, 0, 0x0, {u"-"}, 1, 0, 0},
        {"formula field", kField, 1, 0x1, {u"-"}, 0, 0, 0},
        {"record ID", g_fidRecordID, 0, 0x1, {u"-"}, 0, 0, 0},
        {"catalog name", g_fidCatalogName, 0, 0x1, {u"-"}, 0, 0, 0},
        {"host item ID", g_fidHostItemID, 0, 0x1, {u"-"}, 0, 0, 0},
        {"restricted without a list", kField, 0, 0x101, {u"-"}, 1, 0, 1},
        {"restricted to others", kField, 0, 0x101, {u"U:{0}:other", u"R:{0}:Editor"}, 1, 0, 1},
        {"restricted to the user", kField, 0, 0x101, {u"R:{1}:x", uid}, 1, 1, 1},
        {"restricted to the user's role", kField, 0, 0x101, {u"R:{0}:Editors"}, 1, 1, 1},
        {"restricted, editing flag clear", kField, 0, 0x100, {uid}, 1, 0, 0},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      auto pack = definitionPack(0, [&](IPack* options) {
        options->putLong("fFlg"_4cc, c.flags);
        if (c.formula) options->putLong("FVMd"_4cc, 1);
        // Reading the first entry requires every case to list at least one. "-" leaves the option
        // out altogether, which is not the same as storing an empty list.
        if (c.listed.front() != u"-") options->putPack("ERLs"_4cc, editors(c.listed));
      });
      // Putting item 44 a second time replaces the kField that definitionPack stored, so the fixed
      // IDs can be tried with an otherwise equal definition.
      pack->putGUID(44, c.field);
      const std::pair<CVelmoraSession*, int> askers[] = {{user, c.byUser}, {admin, c.byAdmin}};
      // In this loop byUser is the answer expected for the asker at hand, in the administrator's
      // round as well. The session is fixed when the field is made, so each asker gets a new field
      // from the same pack.
      for (const auto& [session, byUser] : askers) {
        auto field = make(pack, session);
        int editable = -1, editableByUser = -1;
        ASSERT_EQ(1, field->isEditable(&editable, &editableByUser));
        EXPECT_EQ(c.editable, editable);
        EXPECT_EQ(byUser, editableByUser) << (session == admin ? "administrator" : "user");
        ASSERT_EQ(1, field->isEditable(&editable, nullptr));
        EXPECT_EQ(c.editable, editable);
      }
    }

    // Without the session nothing is answered.
    auto field = make(definitionPack(0), user);
    // This reset is the definition's own and takes its session away. The call after it fails with
    // error 54 and still writes 0 over the -1 in its output.
    field->reset();
    int editable = -1;
    EXPECT_EQ(0, field->isEditable(&editable, nullptr));
    EXPECT_EQ(54u, takeError());
    EXPECT_EQ(0, editable);
  });
}

TEST_F(FieldDefinitionTest, ResetLetsGoOfLayoutAndSessionButKeepsThePack) {
  auto pack = definitionPack(0);
  // Two definitions made from one pack are different objects but equal, with the same hash code.
  // After its reset the first no longer equals the second, although both still hold that pack.
  auto field = make(pack), twin = make(pack);
  EXPECT_EQ(1, field->equals(twin.get()));
  EXPECT_EQ(field->hashCode(), twin->hashCode());
  CLayout* parent = nullptr;
  ASSERT_EQ(1, field->getParent(&parent));
  EXPECT_EQ(layout.get(), parent);
  // getParent hands out a reference of its own, which the caller has to release; the same goes for
  // the pack fetched below.
  parent->Release();
  CVelmoraSession* session = nullptr;
  // No session was given at creation, so this fails with error 54 even before the reset.
  EXPECT_EQ(0, field->getVelmoraSession(&session));
  EXPECT_EQ(54u, takeError());

  field->reset();
  EXPECT_EQ(0, field->getParent(&parent));
  EXPECT_EQ(54u, takeError());
  EXPECT_EQ(0, field->equals(twin.get()));
  IPack* held = nullptr;
  ASSERT_EQ(1, field->getFieldDefinitionPack(&held));
  // The definition holds the very pack it was given, not a copy, and keeps it through the reset;
  // the short ID can therefore still be read afterwards.
  EXPECT_EQ(static_cast<IPack*>(pack), held);
  held->Release();
  u32 id = 0;
  field->getShortID(&id);
  EXPECT_EQ(7u, id);
}

// A pack lacking an item of the definition gives no definition; a string-enumeration field needs the catalog's
// string-list table, and the layout of these tests belongs to no catalog.
TEST_F(FieldDefinitionTest, BrokenPacksGiveNoDefinition) {
  // The six items that definitionPack always puts in. Each round starts from a whole pack and
  // removes one, so the failure can only come from that item.
  const u32 keys[] = {34, 44, "Nmes"_4cc, 36, 33, 46};
  for (u32 key : keys) {
    SCOPED_TRACE(key);
    auto pack = definitionPack(0);
    ASSERT_FALSE(comFailed(pack->deleteItem(key)));
    CFieldDefinition* made = nullptr;
    EXPECT_EQ(0, CFieldDefinition::newObject(nullptr, layout.get(), pack, &made));
    EXPECT_EQ(nullptr, made);
    uerResetError();
  }
  // Type 7 is the string-enumeration type. No table is passed here, so creation has to look for
  // one through the layout and fails with error 54; a null layout gives the same error even for
  // type 0.
  CFieldDefinition* made = nullptr;
  EXPECT_EQ(0, CFieldDefinition::newObject(nullptr, layout.get(), definitionPack(7), &made));
  EXPECT_EQ(54u, takeError());
  EXPECT_EQ(0, CFieldDefinition::newObject(nullptr, nullptr, definitionPack(0), &made));
  EXPECT_EQ(54u, takeError());
}

// The module fields of both field-linking lists, filtered by their active
// flag on the first call; an entry that is no module field fails the read,
// which is tried again on the next call.
TEST_F(FieldDefinitionTest, LinkedModuleFieldsComeFromBothListsFilteredOnTheFirstRead) {
  // An `active` of -1 leaves 'fAct' out, so a link without the flag can be told from one that
  // stores 0.
  const auto link = [](const _GUID& module, int active) {
    auto entry = record();
    entry->putGUID("fCls"_4cc, module);
    entry->putGUID("fFid"_4cc, kRelated);
    if (active >= 0) entry->putLong("fAct"_4cc, active);
    return entry;
  };
  const auto linked = [&](IPack* first, IPack* second) {
    return definitionPack(0, [&](IPack* options) {
      auto modules = listPack(), links = listPack();
      modules->appendPack(first);
      links->appendPack(second);
      options->putPack("fMtL"_4cc, modules);
      options->putPack("fLnk"_4cc, links);
    });
  };
  const _GUID otherModule = {0x11, 0x22, 0x33, {0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB}};
  // The first list's entry has no 'fAct', the second's has 0. Filter 0 returns both, filter 1 only
  // one of them and filter 2 none.
  const struct {
    int filter;
    unsigned count;
  } cases[] = {{0, 2}, {1, 1}, {2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    // Each filter needs a new field: the lists are filtered on the first call, so a second filter
    // on the same field would not be applied afresh.
    auto field = make(linked(link(kField, -1), link(otherModule, 0)));
    CStdPtrSet<CModuleField*> fields;
    EXPECT_EQ(1, field->getLinkedModuleFields(c.filter, &fields)) << takeError();
    EXPECT_EQ(c.count, fields.size());
  }

  // This entry has neither 'fCls' nor 'fFid', which makes it no module field. The good entry in
  // the other list does not help: the set stays empty instead of holding part of the links.
  auto broken = record();
  broken->putLong("fAct"_4cc, 1);
  auto field = make(linked(link(kField, 1), broken));
  CStdPtrSet<CModuleField*> fields;
  // The second call shows that a failed read is not kept as an empty result, for it fails with an
  // error again.
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(0, field->getLinkedModuleFields(0, &fields));
    EXPECT_NE(0u, takeError());
    EXPECT_EQ(0u, fields.size());
  }
}

constexpr unsigned kEnglish = 1;
constexpr unsigned kSwedish = 7;

// Table order 4, 2, 9, 5, named in English and Swedish.
CStringListTableDouble::tEntries namedEntries() {
  // Alphabetical order in English is 2, 9, 4, 5: "A" and "a" tie and keep their table order, then
  // come "b" and "C". Plain byte order would put "C" before "a". The Swedish names w, x, y, z give
  // 5, 9, 2, 4, so neither order can pass for the other or for the table's.
  return {{4, {{kEnglish, "b"}, {kSwedish, "z"}}},
          {2, {{kEnglish, "A"}, {kSwedish, "y"}}},
          {9, {{kEnglish, "a"}, {kSwedish, "x"}}},
          {5, {{kEnglish, "C"}, {kSwedish, "w"}}}};
}

// String-enumeration fields over the table double, given as the table that
// the layout's catalog would open; the committed locales order names.
class StringEnumFieldTest : public InstalledLocales {
 protected:
  void SetUp() override {
    // The base class sets up first, and the error is cleared last so that nothing left from that
    // setup reaches the test.
    InstalledLocales::SetUp();
    uerResetError();
  }

  // A field with the order option `order` (none when null) and the value
  // interpretation `interpretation`.
  ObjectHeapOwner<CFieldDefinition> make(IPack* order, int interpretation = 0, int type = 7) {
    auto pack = definitionPack(type, [&](IPack* options) {
      if (order) options->putPack("fESL"_4cc, order);
      options->putLong("fVlI"_4cc, interpretation);
    });
    CFieldDefinition* made = nullptr;
    // This overload takes the table directly instead of looking for it through the layout, which
    // belongs to no catalog.
    EXPECT_EQ(1, CFieldDefinition::newObject(nullptr, layout.get(), pack, &table, &made));
    return ObjectHeapOwner<CFieldDefinition>(made);
  }

  static std::vector<int> ids(CFieldDefinition* field, unsigned language, int32* sortType = nullptr) {
    CStdVector<int> held;
    // 99 is no ID of the table. If getStringEnumIDs added to the vector instead of replacing its
    // content, the 99 would turn up in the result.
    held.add(99);
    EXPECT_EQ(1, field->getStringEnumIDs(language, sortType, &held));
    std::vector<int> order(held.size());
    for (unsigned index = 0; index < held.size(); ++index) held.get(index, &order[index]);
    return order;
  }

  // The field neither listens to the table nor holds it, and has no
  // enumeration (error 54).
  void expectNoTable(CFieldDefinition* field) {
    EXPECT_EQ(0, table.channel.countUpdateInterfaces());
    EXPECT_EQ(0u, table.held());
    CStdVector<int> order;
    EXPECT_EQ(0, field->getStringEnumIDs(kEnglish, nullptr, &order));
    EXPECT_EQ(54u, takeError());
    CXString name;
    // Entry 4 has an English name in the table, so the failure comes from the field having no
    // table and not from an unknown ID.
    EXPECT_EQ(0, field->getStringEnumName(4, kEnglish, &name, nullptr));
    EXPECT_EQ(54u, takeError());
  }

  ObjectHeapOwner<TestLayout> layout{new TestLayout};
  // The table is a fixture member, so its channel is still there when a field, a local of the
  // test, unregisters on its way out.
  CStringListTableDouble table{namedEntries()};
};

// Each order is computed once and reported alike afterwards; a sort type
// whose stored order is missing reports 0 on every call, not only the
// first.
TEST_F(StringEnumFieldTest, OrdersAsConfiguredComputedOnce) {
  // In the shared order, ID 3 is not in the table and drops out, 5 and 9 stay in front, and the
  // unlisted 4 and 2 follow in table order: 5, 9, 4, 2. An order stored under language 0 serves
  // Swedish too. With sort type 2, a language without an order gets the table order and reports 0.
  struct {
    const char* what;
    int type;  // -100: no order option
    std::map<unsigned, std::vector<int>> orders;
    unsigned language;
    std::vector<int> expected;
    int32 sortType;
  } const cases[] = {
      {"no order option", -100, {}, kEnglish, {4, 2, 9, 5}, 0},
      {"shared order, new IDs at the end", 0, {{0, {5, 3, 9}}}, kSwedish, {5, 9, 4, 2}, 0},
      {"order of the language", 2, {{kSwedish, {9, 5, 2, 4}}}, kSwedish, {9, 5, 2, 4}, 2},
      {"language without an order", 2, {{kSwedish, {9, 5, 2, 4}}}, kEnglish, {4, 2, 9, 5}, 0},
      {"alphabetical", 1, {}, kSwedish, {5, 9, 2, 4}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    table.counted = 0;
    auto field = make(c.type == -100 ? CInterfacePtr<IPack>() : sortOption(c.type, c.orders));
    for (int call = 0; call < 2; ++call) {
      int32 sortType = -1;
      EXPECT_EQ(c.expected, ids(field.get(), c.language, &sortType));
      EXPECT_EQ(c.sortType, sortType);
    }
    // Two reads, one computation: the second was answered from the kept order.
    EXPECT_EQ(1, table.counted);
  }
}

TEST_F(StringEnumFieldTest, EachLanguageHasItsOwnOrder) {
  auto field = make(sortOption(1, {}));
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ((std::vector<int>{2, 9, 4, 5}), ids(field.get(), kEnglish));
    EXPECT_EQ((std::vector<int>{5, 9, 2, 4}), ids(field.get(), kSwedish));
  }
  // Four reads of two languages cost two computations. The count is checked before the default
  // language is read, because that read may need an order of its own.
  EXPECT_EQ(2, table.counted);
  CStdVector<int> inDefault;
  ASSERT_EQ(1, field->getStringEnumIDs(&inDefault));
  EXPECT_EQ(ids(field.get(), uiuGetModuleDefaultLanguage()).size(), inDefault.size());
}

// Each change the table reports through its channel empties the orders of
// every language; the next call computes the order of the changed table.
TEST_F(StringEnumFieldTest, EveryTableChangeEmptiesTheOrders) {
  // Worked out from namedEntries: naming entry 9 "d" moves it behind "C", giving 2, 4, 5, 9; the
  // added entry gets ID 10; without entry 2 the order is 9, 4, 5; and entry 4 named "z" goes last.
  struct {
    const char* what;
    std::function<void(IStringListTable*)> change;
    std::vector<int> english;
  } const cases[] = {
      // "B" ties with "b" and follows it, as in the table.
      {"added",
       [](IStringListTable* t) {
         int id = 0;
         const CXString name("B");
         t->appendEntry(kEnglish, &name, &id);
       },
       {2, 9, 4, 10, 5}},
      {"updated",
       [](IStringListTable* t) {
         const CXString name("d");
         t->updateEntry(9, kEnglish, &name);
       },
       {2, 4, 5, 9}},
      {"deleted", [](IStringListTable* t) { t->deleteEntryByID(2); }, {9, 4, 5}},
      {"entries changed",
       [this](IStringListTable* t) {
         // Writing to the double's entries directly tells no listener. The endBulkUpdate that
         // follows is what reports the change.
         table.entries[0].second[kEnglish] = "z";
         t->endBulkUpdate();
       },
       {2, 9, 5, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every change alters the table, so each case starts from the original entries. The field of
    // the previous case is gone by then, which is why exactly one listener is counted below.
    table.entries = namedEntries();
    auto field = make(sortOption(1, {}));
    // Both orders are computed before the change, so there is something to empty for each
    // language; the results themselves are not needed.
    ids(field.get(), kEnglish);
    ids(field.get(), kSwedish);
    table.counted = 0;
    ASSERT_EQ(1, table.channel.countUpdateInterfaces());
    c.change(&table);
    EXPECT_EQ(c.english, ids(field.get(), kEnglish));
    ids(field.get(), kSwedish);
    // Both languages had to be computed again. Had the change emptied only the English order, this
    // would be 1.
    EXPECT_EQ(2, table.counted);
  }
}

// Colour labels and ratings hold one text per entry, under language 0:
// every language gets the table order, computed once, and names in
// language 0. A field of several values keeps its configured order.
TEST_F(StringEnumFieldTest, LabelAndRatingFieldsUseLanguageZero) {
  // Interpretations 8 and 9 pass over the stored English order 1, 3 and compute a single order for
  // both languages. Interpretation 7 uses it for English, computes Swedish separately and finds no
  // English name for entry 1, as the names exist only under language 0; `named` is therefore also
  // the expected return value.
  struct {
    int interpretation;
    std::vector<int> english;
    int32 sortType;
    int counted;
    int named;
  } const cases[] = {{8, {3, 1}, 0, 1, 1}, {9, {3, 1}, 0, 1, 1}, {7, {1, 3}, 2, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interpretation);
    table.entries = {{3, {{0, "Red"}}}, {1, {{0, "Blue"}}}};
    table.counted = 0;
    auto field = make(sortOption(2, {{kEnglish, {1, 3}}}), c.interpretation);
    int32 sortType = -1;
    EXPECT_EQ(c.english, ids(field.get(), kEnglish, &sortType));
    EXPECT_EQ(c.sortType, sortType);
    EXPECT_EQ((std::vector<int>{3, 1}), ids(field.get(), kSwedish, &sortType));
    EXPECT_EQ(c.counted, table.counted);
    CXString name;
    int found = -1;
    EXPECT_EQ(c.named, field->getStringEnumName(1, kEnglish, &name, &found));
    if (c.named) {
      EXPECT_EQ("Blue", name.getUTF8String());
      EXPECT_EQ(1, found);
    }
    // The name lookup that fails for interpretation 7 may leave an error behind, which must not
    // reach later checks.
    uerResetError();
  }
}

TEST_F(StringEnumFieldTest, NamesComeFromTheTable) {
  auto field = make(nullptr);
  CXString name;
  int found = -1;
  ASSERT_EQ(1, field->getStringEnumName(4, kSwedish, &name, &found));
  EXPECT_EQ("z", name.getUTF8String());
  EXPECT_EQ(1, found);
  // No entry has ID 8, and an unknown ID makes the call itself fail.
  EXPECT_EQ(0, field->getStringEnumName(8, kSwedish, &name, &found));
  CXString inDefault, expected;
  ASSERT_EQ(1, field->getStringEnumName(2, &inDefault));
  ASSERT_EQ(1, field->getStringEnumName(2, uiuGetModuleDefaultLanguage(), &expected, nullptr));
  EXPECT_EQ(expected.getUTF8String(), inDefault.getUTF8String());
}

// A reset stops listening and lets go of the table; the orders and names
// are gone (error 54) and a later change reaches nothing.
TEST_F(StringEnumFieldTest, ResetLetsGoOfTheTable) {
  auto field = make(nullptr);
  // An order is computed first, so the reset has a kept order to take away.
  ids(field.get(), kEnglish);
  EXPECT_EQ(1, table.channel.countUpdateInterfaces());
  field->reset();
  expectNoTable(field.get());
  // With nobody registered, the report must go through without touching the field that was reset.
  table.endBulkUpdate();
}

// The table's hold on the listening definition does not keep it alive:
// releasing the last reference unregisters and destroys it.
TEST_F(StringEnumFieldTest, ReleasedDefinitionLeavesTheTable) {
  auto field = make(nullptr);
  EXPECT_EQ(1, table.channel.countUpdateInterfaces());
  // This is the owner's reset, not the definition's: it gives up the only reference, so the
  // definition is destroyed instead of just letting go of its table.
  field.reset();
  EXPECT_EQ(0, table.channel.countUpdateInterfaces());
  EXPECT_EQ(0u, table.held());
}

// Only a string-enumeration field holds a table: another type ignores the
// one given and has no enumeration (error 54).
TEST_F(StringEnumFieldTest, OtherTypesHaveNoEnumeration) { expectNoTable(make(nullptr, 0, 0).get()); }

// Change events arrive on another thread while the order is read: every
// read gives the whole order.
TEST_F(StringEnumFieldTest, ChangesWhileReading) {
  // The notices empty the kept order again and again while the entries stay the same, so every
  // read has to return 2, 9, 4, 5. An empty or partial list would mean that a read saw the order
  // while it was being emptied or built.
  auto field = make(sortOption(1, {}));
  std::atomic<bool> done{false};
  std::thread notifier([&] {
    while (!done) table.channel.notifyStringListTableEntriesChanged(&table);
  });
  for (int read = 0; read < 2000; ++read) ASSERT_EQ((std::vector<int>{2, 9, 4, 5}), ids(field.get(), kEnglish));
  // The flag has to be set before the join, since the notifier's loop ends only when it sees it.
  done = true;
  notifier.join();
}

}  // namespace
