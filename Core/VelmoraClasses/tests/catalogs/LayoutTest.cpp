// Table layouts (CLayout.h) of real local catalogs: the cache of the
// catalog, the language-field mapping kept current by field changes made
// through the engine, the validators set, the events passed on, what a
// closed table leaves, and lookups while fields change. Each case runs in a
// child process with a started library.

#include "CLayout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CGUIDUtils.h"
#include "ChildProcess.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"

namespace {

// Checks layouts by changing fields in the engine table behind a catalog, or by calling the
// layout's own listener methods, and then asking the layout again. The helpers turn its answers
// into sets of UID text that can be compared whole, so one entry too many fails as surely as one
// missing. Errors are part of the contract: after an expected failure a case reads the pending
// error, and takes it so that it does not colour the next check. Two cases add threads, one to fix
// the order in which two layouts are built and one to mix lookups with changes.
constexpr unsigned kNotAllowed = 28;
constexpr unsigned kMissingMember = 54;
constexpr unsigned kFieldMissing = 146;

// {7C1D9E20-3B4A-4F55-8A66-0B1C2D3E4F50}
const _GUID kCaption = {0x7C1D9E20, 0x3B4A, 0x4F55, {0x8A, 0x66, 0x0B, 0x1C, 0x2D, 0x3E, 0x4F, 0x50}};
// {7C1D9E21-3B4A-4F55-8A66-0B1C2D3E4F51}
const _GUID kNote = {0x7C1D9E21, 0x3B4A, 0x4F55, {0x8A, 0x66, 0x0B, 0x1C, 0x2D, 0x3E, 0x4F, 0x51}};
// {7C1D9E22-3B4A-4F55-8A66-0B1C2D3E4F52}
const _GUID kUnknown = {0x7C1D9E22, 0x3B4A, 0x4F55, {0x8A, 0x66, 0x0B, 0x1C, 0x2D, 0x3E, 0x4F, 0x52}};

const CXString kRecords("AssetRecords");

// Derives the UID under which a field is also known for one language. Cases compute it
// independently of the layout and then check that the layout knows the same value.
_GUID languageField(const _GUID& field, unsigned language) {
  _GUID uid = {};
  EXPECT_EQ(1, CGUIDUtils::createLanguageFieldUID(field, language, &uid));
  return uid;
}

// A failed lookup fails the test but still returns, with a null pointer, so callers assert the
// result before using it. The streamed takeError runs only when the expectation fails; a success
// leaves any pending error alone.
CInterfacePtr<CLayout> layoutOf(CCatalog* catalog, const CXString& table = kRecords) {
  CInterfacePtr<CLayout> layout;
  EXPECT_EQ(1, catalog->getLayout(table, &layout)) << takeError();
  return layout;
}

int has(CLayout* layout, const _GUID& field) {
  // Starting from -1 keeps an answer that was never written from passing as either 0 or 1.
  int answer = -1;
  EXPECT_EQ(1, layout->hasFieldDefinition(field, &answer));
  return answer;
}

// For fields that must exist. Cases that expect a failure call getFieldDefinition themselves,
// since this helper would fail the test.
CInterfacePtr<CFieldDefinition> definitionOf(CLayout* layout, const _GUID& field) {
  CInterfacePtr<CFieldDefinition> definition;
  EXPECT_EQ(1, layout->getFieldDefinition(field, &definition)) << takeError();
  return definition;
}

// Text in an ordered set makes comparisons independent of the iteration order of CStdSet and
// readable when they fail.
std::set<std::string> textsOf(const CStdSet<_GUID>& uids) {
  std::set<std::string> texts;
  CStdSet<_GUID>::CIterator it;
  uids.iterator(&it);
  _GUID uid = {};
  while (it.next(&uid)) texts.insert(utf8Of(CXString(uid)));
  return texts;
}

std::set<std::string> uidsOf(CLayout* layout, int withLanguageFields) {
  CStdSet<_GUID> uids;
  EXPECT_EQ(1, layout->getFieldUIDs(withLanguageFields, &uids));
  return textsOf(uids);
}

std::set<std::string> validatorsOf(CLayout* layout) {
  CStdSet<_GUID> uids;
  EXPECT_EQ(1, layout->getFieldUIDsWithValidators(&uids));
  return textsOf(uids);
}

std::string text(const _GUID& uid) { return utf8Of(CXString(uid)); }

// A started library with a local catalog, the layout of its records table
// and the engine table behind that.
struct RecordsLayout : LocalCatalogScope {
  // The base is built first, so catalog and client are already set here. A null catalog skips
  // layoutOf, which would call through it.
  RecordsLayout() : layout(catalog ? layoutOf(catalog) : CInterfacePtr<CLayout>()), table(engineTable(client)) {}
  // The constructor can only record failures, not stop the case, so each case asserts this before
  // it touches layout or table.
  bool ok() const { return catalog && layout && table; }
  // A new field of the engine table with those options.
  unsigned addField(const _GUID& guid, IPack* options) {
    const unsigned id = addEngineField(table, guid);
    // The options follow in a second step, once the field exists. The language field of
    // fieldOptions(1, 3) therefore reaches the layout through a change after the addition.
    setEngineFieldOptions(table, id, options);
    return id;
  }

  CInterfacePtr<CLayout> layout;
  CInterfacePtr<ITable> table;
};

TEST(Layout, TheCatalogKeepsOneLayoutPerTableUntilThePropertiesChangeOrItIsReset) {
  inChildProcess([] {
    LocalCatalogScope scope;
    ASSERT_TRUE(scope.catalog);
    int id = 0;
    scope.catalog->getID(&id);
    const CInterfacePtr<CLayout> first = layoutOf(scope.catalog);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, layoutOf(scope.catalog));
    EXPECT_NE(first, layoutOf(scope.catalog, CXString("Categories")));
    // A table the catalog does not have gives no layout.
    CInterfacePtr<CLayout> none;
    EXPECT_EQ(0, scope.catalog->getLayout(CXString("NoSuchTable"), &none));
    EXPECT_FALSE(none);
    // Takes the error of the refused table so that it is not still pending in later checks.
    takeError();
    CXString table;
    EXPECT_EQ(1, first->getTableName(&table));
    EXPECT_EQ("AssetRecords", utf8Of(table));
    CInterfacePtr<CCatalog> parent;
    EXPECT_EQ(1, first->getParent(&parent));
    EXPECT_EQ(scope.catalog, parent);

    // Calls the catalog's own listener method with its own ID, as an event would. The variable
    // first keeps the old layout alive, so a different address below really means a new object.
    EXPECT_EQ(1, scope.catalog->catalogPropertiesChanged(0, id));
    const CInterfacePtr<CLayout> second = layoutOf(scope.catalog);
    EXPECT_NE(first, second);
    EXPECT_EQ(1, first->equals(second)) << "same catalog, same table client";
    EXPECT_EQ(first->hashCode(), second->hashCode());

    // A layout that turned invalid is replaced on the next request.
    second->reset();
    const CInterfacePtr<CLayout> third = layoutOf(scope.catalog);
    EXPECT_NE(second, third);
    // Starts at the opposite of the expected answer, so the check passes only if isValid writes
    // it.
    int valid = 0;
    EXPECT_EQ(1, third->isValid(&valid));
    EXPECT_EQ(1, valid);
  });
}

TEST(Layout, AMultiLanguageFieldAnswersToItsLanguageFieldUntilItsKindOrLanguageChangesOrItGoes) {
  inChildProcess([] {
    RecordsLayout scope;
    ASSERT_TRUE(scope.ok());
    CLayout* const layout = scope.layout;
    ITable* const table = scope.table;
    const unsigned id = scope.addField(kCaption, fieldOptions(1, 3));
    // Kind 1 with language 3 gives the field this second UID. The engine number id stays the same
    // while the options below move the mapping from language 3 to 5, to none and back to 3.
    const _GUID german = languageField(kCaption, 3);

    EXPECT_EQ(1, has(layout, kCaption));
    EXPECT_EQ(1, has(layout, german));
    const CInterfacePtr<CFieldDefinition> own = definitionOf(layout, kCaption);
    // Both UIDs must lead to the very same definition object, not to an equal copy.
    EXPECT_EQ(own, definitionOf(layout, german));
    const std::set<std::string> fields = uidsOf(layout, 0);
    EXPECT_EQ(1u, fields.count(text(kCaption)));
    EXPECT_EQ(0u, fields.count(text(german)));
    // The expected set is the plain one plus exactly one UID, so a language field reported for any
    // other field would fail too.
    std::set<std::string> withLanguages = fields;
    withLanguages.insert(text(german));
    EXPECT_EQ(withLanguages, uidsOf(layout, 1));
    _GUID found = {};
    // The engine number resolves to the field's own UID, not to that of its language field.
    EXPECT_EQ(1, layout->findFieldUID(id, &found));
    EXPECT_EQ(kCaption, found);

    // Another language replaces the language field.
    setEngineFieldOptions(table, id, fieldOptions(1, 5));
    const _GUID french = languageField(kCaption, 5);
    EXPECT_EQ(0, has(layout, german));
    EXPECT_EQ(1, has(layout, french));

    // Kind 0 has none.
    setEngineFieldOptions(table, id, fieldOptions(0, 5));
    EXPECT_EQ(0, has(layout, french));
    EXPECT_EQ(1, has(layout, kCaption));
    CInterfacePtr<CFieldDefinition> none;
    EXPECT_EQ(0, layout->getFieldDefinition(french, &none));
    // The error names the UID that was asked for, here the language field's. It is read before
    // takeError takes the error.
    EXPECT_EQ(text(french), pendingErrorParam());
    EXPECT_EQ(kFieldMissing, takeError());
    // With no language field left, asking with and without them gives the same set, so the one
    // taken at the start serves again.
    EXPECT_EQ(fields, uidsOf(layout, 1));

    // A deleted field takes its language field along.
    setEngineFieldOptions(table, id, fieldOptions(1, 3));
    // Without this check the zeros after the deletion would prove nothing, as the mapping might
    // never have come back.
    ASSERT_EQ(1, has(layout, german));
    EXPECT_EQ(kcomSuccess, table->deleteField(id)) << takeError();
    EXPECT_EQ(0, has(layout, kCaption));
    EXPECT_EQ(0, has(layout, german));
    EXPECT_EQ(0, layout->getFieldDefinition(german, &none));
    EXPECT_EQ(kFieldMissing, takeError());
    // An unknown engine number is reported with a different error from an unknown UID.
    EXPECT_EQ(0, layout->findFieldUID(id, &found));
    EXPECT_EQ(kNotAllowed, takeError());
  });
}

TEST(Layout, ValidatorsIncludeMandatoryFieldsWithTheirLanguageFields) {
  inChildProcess([] {
    RecordsLayout scope;
    ASSERT_TRUE(scope.ok());
    CLayout* const layout = scope.layout;
    ITable* const table = scope.table;
    scope.addField(kCaption, fieldOptions(1, 3, true));
    // Later only the mandatory argument of this field changes, from false to true, so the
    // difference in the set is due to that flag alone.
    const unsigned note = scope.addField(kNote, fieldOptions(0, 0, false));

    // Asking once before the change matters: the later query then has to bring an answer already
    // given up to date, not build the first one.
    const std::set<std::string> before = validatorsOf(layout);
    EXPECT_EQ(1u, before.count(text(kCaption)));
    EXPECT_EQ(1u, before.count(text(languageField(kCaption, 3))));
    EXPECT_EQ(0u, before.count(text(kNote)));

    // A changed field is taken into the set at its next use.
    setEngineFieldOptions(table, note, fieldOptions(0, 0, true));
    std::set<std::string> after = before;
    after.insert(text(kNote));
    EXPECT_EQ(after, validatorsOf(layout));
    EXPECT_EQ(kcomSuccess, table->deleteField(note)) << takeError();
    // Deleting the field must restore exactly the earlier set, with the caption and its language
    // field still in it.
    EXPECT_EQ(before, validatorsOf(layout));
  });
}

TEST(Layout, FieldChangesReachTheLayoutsListenersWithTheLayoutAsSource) {
  inChildProcess([] {
    RecordsLayout scope;
    ASSERT_TRUE(scope.ok());
    CLayout* const layout = scope.layout;
    ITable* const table = scope.table;
    int catalogID = 0;
    scope.catalog->getID(&catalogID);
    RecordingListener listener;
    ASSERT_EQ(1, layout->registerUpdateInterface(IID_ITableLayoutListener, listener.as<ITableLayoutListener>()));
    // Nothing of the other interfaces.
    EXPECT_EQ(1, layout->registerUpdateInterface(IID_IClosingListener, listener.as<IClosingListener>()));

    // Adding a field is announced as an addition followed by an update, although no options are
    // set here, hence three events for two calls.
    const unsigned id = addEngineField(table, kCaption);
    EXPECT_EQ(kcomSuccess, table->deleteField(id)) << takeError();
    // Follows the text RecordingListener writes: for catalog 5 and field number 12 the first event
    // reads "fieldAdded 5 AssetRecords", then the UID, then 12.
    const std::string tail =
        " " + std::to_string(catalogID) + " AssetRecords " + text(kCaption) + " " + std::to_string(id);
    EXPECT_EQ((std::vector<std::string>{"fieldAdded" + tail, "fieldUpdated" + tail, "fieldDeleted" + tail}),
              listener.events());
    // A set with this one element shows that all three events carried the layout as their source,
    // not the engine table.
    EXPECT_EQ(std::set<long long>{CUpdateSource::sourceOf(static_cast<CLayout*>(layout))}, listener.sources);

    EXPECT_EQ(1, layout->unregisterUpdateInterface(IID_ITableLayoutListener, listener.as<ITableLayoutListener>()));
    // The closing registration is never undone, so a count of zero also shows that it took no
    // reference.
    EXPECT_EQ(0u, listener.held());
  });
}

TEST(Layout, FailedFieldEventsArePassedOnAndAFailingListenerStopsTheLaterOnes) {
  inChildProcess([] {
    LocalCatalogScope scope;
    ASSERT_TRUE(scope.catalog);
    const CInterfacePtr<CLayout> layout = layoutOf(scope.catalog);
    ASSERT_TRUE(layout);
    const std::set<std::string> fields = uidsOf(layout, 1);
    std::vector<std::string> log;
    // Both listeners write to one log, so an event that reached the second one as well would
    // appear there twice.
    RecordingListener first(&log), second(&log);
    first.result = kcomFailure;
    ASSERT_EQ(1, layout->registerUpdateInterface(IID_ITableLayoutListener, first.as<ITableLayoutListener>()));
    ASSERT_EQ(1, layout->registerUpdateInterface(IID_ITableLayoutListener, second.as<ITableLayoutListener>()));

    // The table has no field 40000: the definition cannot be fetched.
    EXPECT_EQ(0, layout->fieldAdded(0, 9, CXString("Other"), kUnknown, 40000));
    takeError();
    // A field the layout does not know: failure without an error.
    EXPECT_EQ(0, layout->fieldDeleted(0, 9, CXString("Other"), kUnknown, 40000));
    EXPECT_EQ(0u, takeError());
    const std::string tail = " 9 AssetRecords " + text(kUnknown) + " 40000";
    // One entry for each event: the failure answered by the first listener kept both from the
    // second.
    EXPECT_EQ((std::vector<std::string>{"fieldAdded" + tail, "fieldDeleted" + tail}), log);
    EXPECT_EQ(fields, uidsOf(layout, 1));
  });
}

TEST(Layout, AfterItsTableClosesTheLayoutIsInvalidAndEmpty) {
  inChildProcess([] {
    LocalCatalogScope scope;
    ASSERT_TRUE(scope.catalog);
    const CInterfacePtr<CLayout> layout = layoutOf(scope.catalog);
    ASSERT_TRUE(layout);
    CInterfacePtr<CFieldDefinition> definition;
    EXPECT_EQ(0, layout->getFieldDefinition(kUnknown, &definition));
    EXPECT_EQ(text(kUnknown), pendingErrorParam());
    EXPECT_EQ(kFieldMissing, takeError());
    _GUID found = {};
    EXPECT_EQ(0, layout->findFieldUID(40000, &found));
    EXPECT_EQ(kNotAllowed, takeError());
    const std::set<std::string> fields = uidsOf(layout, 0);
    ASSERT_FALSE(fields.empty());
    _GUID known = {};
    // The helper sets hold text, so one entry is converted back to get a field the table really
    // has. The assertion above makes begin() valid.
    ASSERT_EQ(1, CGUIDUtils::convertStringToGUID(CXString(fields.begin()->c_str()), &known));

    EXPECT_EQ(1, layout->hasClosed(0, 0));
    int valid = 1;
    EXPECT_EQ(1, layout->isValid(&valid));
    EXPECT_EQ(0, valid);
    // Yes-or-no and set queries still succeed after closing and just answer empty; has and uidsOf
    // would fail the test if the call itself failed.
    EXPECT_EQ(0, has(layout, known));
    EXPECT_TRUE(uidsOf(layout, 1).empty());
    EXPECT_TRUE(validatorsOf(layout).empty());
    CInterfacePtr<CCatalog> parent;
    // Calls that need the table or the catalog fail instead. They use a field that existed before,
    // so the error comes from the closing and not from an unknown UID.
    for (const auto& failing : std::vector<std::function<int()>>{
             [&] { return layout->getFieldDefinition(known, &definition); },
             [&] { return layout->findFieldUID(1, &found); },
             [&] { return layout->getParent(&parent); },
             [&] { return layout->fieldUpdated(0, 0, kRecords, known, 1); },
         }) {
      EXPECT_EQ(0, failing());
      EXPECT_EQ(kMissingMember, takeError());
    }
  });
}

// The later of two layouts built at once stays cached: the first thread
// opens the table and then waits until the second has built and cached its
// own.
TEST(Layout, OfTwoThreadsThatMissOneLayoutTheLaterStaysCached) {
  inChildProcess([] {
    DoubledCatalogScope scope;
    CCatalog* const catalog = scope.catalog;
    ASSERT_TRUE(catalog);
    std::promise<void> secondDone;
    std::atomic<int> tablesOpened{0};
    // Set after the catalog object is built, so calls made by its construction are not counted,
    // and before any thread starts that could run it.
    scope.client.beforeCall = [&](const std::string& call) {
      // The first caller sees 0 and waits; the second sees 1 and goes straight on. Only one caller
      // may reach get_future, as a promise gives out its future once.
      if (call == "getTable" && tablesOpened++ == 0) secondDone.get_future().wait();
    };
    CInterfacePtr<CLayout> earlier, later;
    // The thread started first finishes last, so its result is the one named later.
    std::thread first([&] { later = layoutOf(catalog); });
    while (tablesOpened == 0) std::this_thread::yield();
    // Started only after the first thread is inside getTable. Otherwise this thread could be the
    // one that waits, for a promise that only it fulfils.
    std::thread second([&] {
      earlier = layoutOf(catalog);
      // Comes after layoutOf has returned, so the waiting thread continues only when this layout
      // has been built.
      secondDone.set_value();
    });
    second.join();
    first.join();
    ASSERT_TRUE(earlier && later);
    EXPECT_NE(earlier, later);
    EXPECT_EQ(later, layoutOf(catalog));
  });
}

TEST(Layout, LookupsWhileFieldsChangeRunClean) {
  inChildProcess([] {
    RecordsLayout scope;
    ASSERT_TRUE(scope.ok());
    CLayout* const layout = scope.layout;
    ITable* const table = scope.table;
    const unsigned id = addEngineField(table, kCaption);
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
      readers.emplace_back([&, i] {
        while (!done) {
          CInterfacePtr<CFieldDefinition> definition;
          CStdSet<_GUID> uids;
          int answer = 0;
          // Readers 0 and 2 ask for language 1 and reader 1 for language 2, so at any moment some
          // lookups may miss. Results are ignored for that reason, and takeError below drops the
          // errors.
          layout->getFieldDefinition(languageField(kCaption, 1 + i % 2), &definition);
          layout->hasFieldDefinition(kCaption, &answer);
          layout->getFieldUIDsWithValidators(&uids);
          layout->getFieldUIDs(1, &uids);
          takeError();
        }
      });
    }
    // Round 39 is the last and sets language 1 + 39 % 2 = 2, which is the mapping checked after
    // the readers have ended.
    for (unsigned round = 0; round < 40; ++round) setEngineFieldOptions(table, id, fieldOptions(1, 1 + round % 2));
    // Must precede the joins, since the readers loop until they see it.
    done = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(1, has(layout, languageField(kCaption, 2)));
  });
}

}  // namespace
