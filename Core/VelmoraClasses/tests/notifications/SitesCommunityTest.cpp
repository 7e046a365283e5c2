// The discussion comments module (CSitesCommunity.h) as the server root
// calls it: a server-root double hands out the engine database of a real
// local catalog whose asset records carry the comment-thread and comment
// sub-tables, and records whether the calling thread had a session context
// when it was asked. The caller is "alice", the current session of the
// test's thread. Each case runs in a child process of a server.

#include "CSitesCommunity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "session/AppEnvDoubles.h"
#include "CCatalog.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "session/ClassLibraryErrors.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IDBManagerServer.h"
#include "IDatabase.h"
#include "IIDList.h"
#include "IRecord.h"
#include "ISessionContext.h"
#include "ITable.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "support/PackObjects.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "ommMemory.h"
#include "scSessionContext.h"
#include "updProductInfo.h"

namespace {

constexpr char kAlice[] = "U:{6B2C7E10-3F4A-4B5C-8D9E-0A1B2C3D4E5F}:alice";
constexpr char kBob[] = "U:{7C3D8F21-4A5B-4C6D-9E0F-1B2C3D4E5F60}:bob";
// The thread and comment tables, named as the layout editor names them.
constexpr char kThreadTable[] = "AssetRecords/{04A4080F-FEC0-4E01-822F-B9125C0B5AC9}";
constexpr char kCommentTable[] =
    "AssetRecords/{04A4080F-FEC0-4E01-822F-B9125C0B5AC9}/{03504C8D-C809-461C-A62E-55A4BD6C1ADF}";
constexpr unsigned kAdd = "WrDE"_4cc;
constexpr unsigned kModify = "MdDE"_4cc;
constexpr unsigned kDelete = "DlDE"_4cc;

// The server root: the engine database of catalog `catalogID`, and each
// request as the catalog ID and whether a session context was current.
class ServerRootDouble : public CStackCounted<IDBManagerServer> {
 public:
  ServerRootDouble() : CStackCounted(IID_IDBManagerServer) {}

  tResultCode createTableTransactions(IDatabase*, const CXString&, ITable*, ITableTransactionInternal**) override {
    return kcomNotImplemented;
  }
  tResultCode getDatabase(int id, IDatabase** out) override {
    CInterfacePtr<ISessionContext> current;
    asked.emplace_back(id, scGetCurrentSessionContext(&current) == 1);
    if (id != catalogID || !database) return kcomFailure;
    database->AddRef();
    *out = database;
    return kcomSuccess;
  }
  // The host's life cycle and the catalog list are not part of this double.
  tResultCode initialize() override { return kcomNotImplemented; }
  tResultCode startup() override { return kcomNotImplemented; }
  tResultCode shutdown(tShutdownMode, tShutdownReason) override { return kcomNotImplemented; }
  tResultCode shutdownComplete(int*) override { return kcomNotImplemented; }
  tResultCode appendDatabaseToDatabasesXml(const CXString&, const _GUID&, int, int) override { return kcomNotImplemented; }
  tResultCode getAuthenticatorSessionUID(_GUID*) override { return kcomNotImplemented; }

  int catalogID = -1;
  IDatabase* database = nullptr;
  std::vector<std::pair<int, bool>> asked;
};

// The short ID of a field of an engine table.
unsigned fieldOf(ITable* table, const _GUID& guid) {
  CInterfacePtr<IFieldProperties> properties;
  unsigned id = 0;
  int found = 0;
  EXPECT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  if (properties) properties->getByGlobalID(guid, &id, nullptr, nullptr, nullptr, &found);
  EXPECT_TRUE(found);
  return id;
}

// A comment as the engine holds it.
struct tStoredComment {
  unsigned date;
  std::string author;
  std::string text;
  int thread;
};

// A server process with a started library and a local catalog whose asset
// records have comment threads with comments (the tables made as the layout
// editor makes them, without the comment table field when `withComments` is
// clear), served by `root`; the caller alice is the thread's current session.
class CommentsScope : public RecordsCatalogScope {
 public:
  explicit CommentsScope(bool withComments = true) : RecordsCatalogScope(1), database(engineDatabase(client)) {
    giveDefaultAssetHandlingSet(&library.localOptions);
    tProductInfo product = {};
    product.isServer = 1;
    updSetInfo(&product);
    if (!database) return;
    makeTables(withComments);
    database->getID(&root.catalogID);
    root.database = database;
    user.context = &caller;
    m_session.emplace(&user);
  }
  ~CommentsScope() {
    CInterfacePtr<CVelmoraSession> session;
    if (CVelmoraSession::getLocalVelmoraSession(&session)) session->clearAllAppEnvs();
  }

  // A comment row of `thread`, added through the engine by the server: its
  // ID.
  int addComment(int thread, const char* author, unsigned date, const char* text) {
    CInterfacePtr<IRecord> record;
    int id = 0;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    record->putDate(m_commentFields.date, date);
    record->putString(m_commentFields.author, CXString(author));
    record->putString(m_commentFields.text, CXString(text));
    record->putInteger(m_commentFields.host, thread);
    const CscActingAsServer server;  // alice holds no right to add rows
    EXPECT_EQ(kcomSuccess, comments->addRecord(record, &id, nullptr)) << takeError();
    return id;
  }
  // A thread row of the asset record, added through the engine by the
  // server: its ID.
  int addThread() {
    CInterfacePtr<IRecord> record;
    int id = 0;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    record->putInteger(m_threadFields.host, ids[0]);
    const CscActingAsServer server;
    EXPECT_EQ(kcomSuccess, threads->addRecord(record, &id, nullptr)) << takeError();
    return id;
  }
  // Runs `read` as the server reads the rows, without the caller's session
  // context: alice holds no right to view them, and the checks are of what
  // is stored.
  template <class Read>
  static void readAsServer(Read read) {
    CInterfacePtr<ISessionContext> saved;
    const bool had = scGetCurrentSessionContext(&saved);
    if (had) {
      ASSERT_EQ(1, scSetCurrentSessionContext(nullptr));
    }
    read();
    if (had) {
      EXPECT_EQ(1, scSetCurrentSessionContext(saved));
    }
  }
  // The comment row `id`; `found` tells whether it exists.
  tStoredComment storedComment(int id, bool* found) {
    tStoredComment stored{};
    CInterfacePtr<IRecord> record;
    readAsServer([&] { *found = succeeded(comments->getRecord(id, nullptr, &record)) && record; });
    takeError();
    if (!*found) return stored;
    CXString author, text;
    record->getDate(m_commentFields.date, &stored.date);
    record->getString(m_commentFields.author, &author);
    record->getString(m_commentFields.text, &text);
    record->getInteger(m_commentFields.host, &stored.thread);
    stored.author = utf8Of(author);
    stored.text = utf8Of(text);
    return stored;
  }
  // A thread row as the engine holds it: its creation date in `date`, its
  // host record in `thread`; its comment type in `type`.
  tStoredComment storedThread(int id, int* type) {
    tStoredComment stored{};
    CInterfacePtr<IRecord> record;
    CXString author;
    readAsServer([&] { EXPECT_EQ(kcomSuccess, threads->getRecord(id, nullptr, &record)) << takeError(); });
    if (!record) return stored;
    record->getDate(m_threadFields.date, &stored.date);
    record->getString(m_threadFields.author, &author);
    record->getInteger(m_threadFields.host, &stored.thread);
    record->getInteger(m_threadFields.type, type);
    stored.author = utf8Of(author);
    return stored;
  }
  // The IDs of the rows of `table`, ascending.
  static std::vector<int> rowsOf(ITable* table) {
    CInterfacePtr<IIDList> found;
    int count = 0;
    EXPECT_EQ(kcomSuccess, createMemIDListInstance(&found));
    EXPECT_EQ(kcomSuccess, table->searchAll(found)) << takeError();
    found->countIDs(&count);
    std::vector<int> ids(size_t(count), 0);
    if (count) found->getIDs(0, count, ids.data(), &count);
    return ids;
  }
  bool hasThread(int id) {
    CInterfacePtr<IRecord> record;
    bool found = false;
    readAsServer([&] { found = succeeded(threads->getRecord(id, nullptr, &record)) && record; });
    takeError();
    return found;
  }

  ServedAssetStoreMgr managers;
  CInterfacePtr<IDatabase> database;
  CInterfacePtr<ITable> threads;
  CInterfacePtr<ITable> comments;
  ServerRootDouble root;
  FakeUserInfo user;
  FakeUserContext caller{kAlice};

 private:
  static bool succeeded(tResultCode result) { return !comFailed(result); }

  // The thread and comment tables as a layout editor makes them.
  void makeTables(bool withComments) {
    const CInterfacePtr<IPack> threadFields = newList();
    threadFields->appendPack(layoutField(g_fidCreationDate, 4, "Created"));
    threadFields->appendPack(layoutField(g_fidUserUniqueIdentifier, 0, "Author"));
    const CInterfacePtr<IPack> type = layoutField(g_fidUserCommentType, 7, "Type"), types = newRec(),
                               discussion = newRec();
    discussion->putString(0, CXString("Discussion"));
    types->putPack(4, discussion);
    type->putPack("SEVl"_4cc, types);
    threadFields->appendPack(type);
    if (withComments) {
      const CInterfacePtr<IPack> commentFields = newList();
      commentFields->appendPack(layoutField(g_fidModificationDate, 4, "Modified"));
      commentFields->appendPack(layoutField(g_fidUserUniqueIdentifier, 0, "Author"));
      commentFields->appendPack(layoutField(g_fidComments, 0, "Text"));
      const CInterfacePtr<IPack> commentTable = layoutField(g_fidUserCommentThreadComment, 10, "Comments");
      commentTable->putPack("FiLi"_4cc, commentFields);
      threadFields->appendPack(commentTable);
    }
    const CInterfacePtr<IPack> threadTable = layoutField(g_fidUserCommentThread, 10, "Threads");
    threadTable->putPack("FiLi"_4cc, threadFields);
    addRecordsLayoutField(client, threadTable);
    threads = engineTable(client, kThreadTable);
    ASSERT_TRUE(threads);
    m_threadFields = {fieldOf(threads, g_fidCreationDate), fieldOf(threads, g_fidUserUniqueIdentifier),
                      fieldOf(threads, g_fidHostItemID), fieldOf(threads, g_fidUserCommentType)};
    if (!withComments) return;
    comments = engineTable(client, kCommentTable);
    ASSERT_TRUE(comments);
    m_commentFields = {fieldOf(comments, g_fidModificationDate), fieldOf(comments, g_fidUserUniqueIdentifier),
                       fieldOf(comments, g_fidComments), fieldOf(comments, g_fidHostItemID)};
  }

  struct {
    unsigned date, author, text, host;
  } m_commentFields{};
  struct {
    unsigned date, author, host, type;
  } m_threadFields{};
  std::optional<SessionScope> m_session;
};

// A message pack; `author` and `text` null leave their items out.
CInterfacePtr<IPack> messageOf(unsigned operation, int catalog, int item, const char* author, int date = 0,
                               const char* text = nullptr) {
  CInterfacePtr<IPack> message = newRec();
  message->putLong("MsID"_4cc, int(operation));
  message->putLong("CaID"_4cc, catalog);
  message->putLong("Item"_4cc, item);
  if (author) message->putString("Auth"_4cc, CXString(author));
  if (operation != kDelete) message->putLong("Date"_4cc, date);
  if (text) message->putString("Text"_4cc, CXString(text));
  return message;
}

// The pack in the stream byte order, as a memory pointer the caller frees.
unsigned char* bytesOf(IPack* pack) {
  CInterfacePtr<IPack> copy;
  unsigned size = 0;
  void* bytes = nullptr;
  EXPECT_EQ(kcomSuccess, pack->createCopy(&copy));
  EXPECT_EQ(kcomSuccess, copy->swap(1));
  EXPECT_EQ(kcomSuccess, copy->getSize(&size));
  EXPECT_EQ(1, ommNewPtr(size, &bytes));
  EXPECT_EQ(kcomSuccess, copy->copyToBuffer(static_cast<unsigned char*>(bytes), &size));
  return static_cast<unsigned char*>(bytes);
}

CInterfacePtr<ISessionContext> currentContext() {
  CInterfacePtr<ISessionContext> context;
  scGetCurrentSessionContext(&context);
  return context;
}

// Runs `body` in a child process with a CommentsScope.
void withComments(const std::function<void(CommentsScope&)>& body, bool withCommentTable = true) {
  inChildProcess([&] {
    CommentsScope scope(withCommentTable);
    ASSERT_TRUE(scope.database);
    takeError();
    body(scope);
  });
}

// Bob's comment "hello" of date 100 is stored as it was, in its thread.
void expectBobsGreeting(CommentsScope& scope, int comment, int thread) {
  bool found = false;
  const tStoredComment stored = scope.storedComment(comment, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ((std::vector<std::string>{kBob, "hello"}), (std::vector<std::string>{stored.author, stored.text}));
  EXPECT_EQ(100u, stored.date);
  EXPECT_TRUE(scope.hasThread(thread));
}

TEST(SitesCommunity, OnlyTheThreeOperationsAreHandled) {
  withComments([](CommentsScope& scope) {
    EXPECT_EQ(0, CSitesCommunity::handleMessage(&scope.root, static_cast<IPack*>(nullptr)));
    EXPECT_EQ(0u, takeError());
    CInterfacePtr<IPack> message = messageOf(kAdd, scope.root.catalogID, scope.ids[0], kAlice, 5, "x");
    message->deleteItem("MsID"_4cc);
    EXPECT_EQ(0, CSitesCommunity::handleMessage(&scope.root, message));
    // The pack's own error of the missing item, none of the module's.
    EXPECT_NE(unsigned(kNotAllowed), takeError());

    message = messageOf("XxXx"_4cc, scope.root.catalogID, scope.ids[0], kAlice, 5, "x");
    EXPECT_EQ(0, CSitesCommunity::handleMessage(&scope.root, message));
    EXPECT_EQ(unsigned(kNotAllowed), takeError());
    // The byte entry then hands out no reply.
    unsigned char* const bytes = bytesOf(message);
    unsigned char untouched = 0;
    unsigned char* reply = &untouched;
    EXPECT_EQ(0, CSitesCommunity::handleMessage(&scope.root, bytes, &reply));
    EXPECT_EQ(unsigned(kNotAllowed), takeError());
    EXPECT_EQ(&untouched, reply);
    ommDisposePtr(bytes);
    EXPECT_EQ(0, CSitesCommunity::handleMessage(&scope.root, static_cast<unsigned char*>(nullptr), &reply));
    EXPECT_EQ(&untouched, reply);
    EXPECT_TRUE(scope.root.asked.empty());
  });
}

TEST(SitesCommunity, AnAuthorWhoIsNotTheCallerIsRefusedBeforeTheCatalogIsOpened) {
  withComments([](CommentsScope& scope) {
    const int thread = scope.addThread();
    const int comment = scope.addComment(thread, kBob, 100, "hello");
    const CInterfacePtr<ISessionContext> before = currentContext();
    for (const unsigned operation : {kAdd, kModify, kDelete}) {
      const int item = operation == kAdd ? scope.ids[0] : comment;
      SCOPED_TRACE(operation);
      EXPECT_EQ(0, CSitesCommunity::handleMessage(
                       &scope.root, messageOf(operation, scope.root.catalogID, item, kBob, 200, "changed")));
      EXPECT_EQ(unsigned(kNotAllowed), takeError());
      // Without an author the operation fails as well.
      EXPECT_EQ(0, CSitesCommunity::handleMessage(&scope.root,
                                                  messageOf(operation, scope.root.catalogID, item, nullptr, 200, "x")));
      takeError();
      EXPECT_EQ(static_cast<ISessionContext*>(before), static_cast<ISessionContext*>(currentContext()));
    }
    EXPECT_TRUE(scope.root.asked.empty());
    expectBobsGreeting(scope, comment, thread);
  });
}

// Another user's comment: the message names its sender truthfully, but
// only a comment's author may change or delete it.
TEST(SitesCommunity, OnlyTheAuthorChangesOrDeletesAComment) {
  withComments([](CommentsScope& scope) {
    const int thread = scope.addThread();
    const int comment = scope.addComment(thread, kBob, 100, "hello");
    for (const unsigned operation : {kModify, kDelete}) {
      SCOPED_TRACE(operation);
      EXPECT_EQ(0, CSitesCommunity::handleMessage(
                       &scope.root, messageOf(operation, scope.root.catalogID, comment, kAlice, 200, "mine now")));
      EXPECT_EQ(unsigned(kNotAllowed), takeError());
    }
    expectBobsGreeting(scope, comment, thread);
  });
}

TEST(SitesCommunity, EachAddedCommentOpensAThreadOfTheRecord) {
  withComments([](CommentsScope& scope) {
    ASSERT_EQ(1, CSitesCommunity::handleMessage(
                     &scope.root, messageOf(kAdd, scope.root.catalogID, scope.ids[0], kAlice, 100, "hello")))
        << takeError();
    // An empty text stores the comment without one.
    ASSERT_EQ(1, CSitesCommunity::handleMessage(&scope.root,
                                                messageOf(kAdd, scope.root.catalogID, scope.ids[0], kAlice, 200, "")))
        << takeError();
    const std::vector<int> threads = CommentsScope::rowsOf(scope.threads);
    const std::vector<int> comments = CommentsScope::rowsOf(scope.comments);
    ASSERT_EQ(2u, threads.size());
    ASSERT_EQ(2u, comments.size());
    const std::vector<std::pair<unsigned, const char*>> written = {{100, "hello"}, {200, ""}};
    for (size_t index = 0; index < written.size(); ++index) {
      SCOPED_TRACE(index);
      int type = -1;
      const tStoredComment thread = scope.storedThread(threads[index], &type);
      EXPECT_EQ(4, type);
      EXPECT_EQ(kAlice, thread.author);
      EXPECT_EQ(written[index].first, thread.date);
      EXPECT_EQ(scope.ids[0], thread.thread);
      bool found = false;
      const tStoredComment comment = scope.storedComment(comments[index], &found);
      EXPECT_EQ((std::vector<std::string>{kAlice, written[index].second}),
                (std::vector<std::string>{comment.author, comment.text}));
      EXPECT_EQ(written[index].first, comment.date);
      EXPECT_EQ(threads[index], comment.thread);
    }
  });
}

TEST(SitesCommunity, AThreadGoesWithItsLastComment) {
  withComments([](CommentsScope& scope) {
    const int shared = scope.addThread(), single = scope.addThread();
    const int first = scope.addComment(shared, kAlice, 100, "first");
    const int second = scope.addComment(shared, kAlice, 110, "second");
    const int only = scope.addComment(single, kAlice, 120, "only");
    for (const int comment : {first, only}) {
      ASSERT_EQ(1, CSitesCommunity::handleMessage(
                       &scope.root, messageOf(kDelete, scope.root.catalogID, comment, kAlice)))
          << takeError();
    }
    EXPECT_EQ(std::vector<int>{second}, CommentsScope::rowsOf(scope.comments));
    EXPECT_EQ(std::vector<int>{shared}, CommentsScope::rowsOf(scope.threads));
  });
}

// A catalog whose threads take no comments: an added comment stores
// nothing, not even its thread, and the call succeeds.
TEST(SitesCommunity, ThreadsWithoutCommentsStoreNothing) {
  withComments(
      [](CommentsScope& scope) {
        ASSERT_EQ(1, CSitesCommunity::handleMessage(
                         &scope.root, messageOf(kAdd, scope.root.catalogID, scope.ids[0], kAlice, 100, "hello")))
            << takeError();
        EXPECT_TRUE(CommentsScope::rowsOf(scope.threads).empty());
      },
      false);
}

TEST(SitesCommunity, AChangeWritesTheDateAndATextGiven) {
  withComments([](CommentsScope& scope) {
    const int thread = scope.addThread();
    const int comment = scope.addComment(thread, kAlice, 100, "first");
    const int other = scope.addComment(thread, kAlice, 150, "second");
    ASSERT_EQ(1, CSitesCommunity::handleMessage(
                     &scope.root, messageOf(kModify, scope.root.catalogID, comment, kAlice, 200, "changed")))
        << takeError();
    bool found = false;
    tStoredComment stored = scope.storedComment(comment, &found);
    EXPECT_EQ((std::vector<std::string>{kAlice, "changed"}), (std::vector<std::string>{stored.author, stored.text}));
    EXPECT_EQ(200u, stored.date);

    // An empty text changes only the date.
    ASSERT_EQ(1, CSitesCommunity::handleMessage(&scope.root,
                                                messageOf(kModify, scope.root.catalogID, comment, kAlice, 300, "")))
        << takeError();
    stored = scope.storedComment(comment, &found);
    EXPECT_EQ("changed", stored.text);
    EXPECT_EQ(300u, stored.date);
    stored = scope.storedComment(other, &found);
    EXPECT_EQ("second", stored.text);
    EXPECT_EQ(150u, stored.date);
  });
}

// The catalog work runs as the server: without the caller's session
// context, which is current again after every call, also a failing one.
// The caller herself reaches no comment row through the engine: she holds
// no right to view the comment table, so only the module's own author
// check lets her change her comment.
TEST(SitesCommunity, TheCatalogWorkRunsWithoutTheCallersSessionContext) {
  withComments([](CommentsScope& scope) {
    const int comment = scope.addComment(scope.addThread(), kAlice, 100, "first");
    const CInterfacePtr<ISessionContext> before = currentContext();
    ASSERT_TRUE(before);
    CInterfacePtr<IRecord> read;
    EXPECT_TRUE(comFailed(scope.comments->getRecord(comment, nullptr, &read)));
    EXPECT_EQ(8008u, takeError()) << "a row the caller may not view answers as a missing one";
    EXPECT_FALSE(read);
    for (const int catalog : {scope.root.catalogID, scope.root.catalogID + 1}) {
      const int done = CSitesCommunity::handleMessage(
          &scope.root, messageOf(kModify, catalog, comment, kAlice, 200, "changed"));
      EXPECT_EQ(catalog == scope.root.catalogID ? 1 : 0, done) << takeError();
      EXPECT_EQ(static_cast<ISessionContext*>(before), static_cast<ISessionContext*>(currentContext()));
    }
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{scope.root.catalogID, false}, {scope.root.catalogID + 1, false}}),
              scope.root.asked);
  });
}

TEST(SitesCommunity, AMissingItemFailsBeforeTheCatalogIsOpened) {
  withComments([](CommentsScope& scope) {
    const int comment = scope.addComment(scope.addThread(), kAlice, 100, "first");
    const std::vector<std::pair<unsigned, unsigned>> cases = {
        {kAdd, "CaID"_4cc}, {kAdd, "Item"_4cc},    {kAdd, "Date"_4cc},    {kAdd, "Text"_4cc},
        {kModify, "Date"_4cc}, {kModify, "Text"_4cc}, {kDelete, "CaID"_4cc}, {kDelete, "Item"_4cc},
    };
    for (const auto& [operation, key] : cases) {
      CInterfacePtr<IPack> message = messageOf(operation, scope.root.catalogID,
                                               operation == kAdd ? scope.ids[0] : comment, kAlice, 200, "text");
      message->deleteItem(key);
      EXPECT_EQ(0, CSitesCommunity::handleMessage(&scope.root, message)) << operation << " " << key;
      takeError();
    }
    EXPECT_TRUE(scope.root.asked.empty());
    bool found = false;
    EXPECT_EQ("first", scope.storedComment(comment, &found).text);
  });
}

TEST(SitesCommunity, TheByteEntryAnswersAnEmptyRecordPackInStreamOrder) {
  withComments([](CommentsScope& scope) {
    const int comment = scope.addComment(scope.addThread(), kAlice, 100, "first");
    unsigned char* const request = bytesOf(messageOf(kModify, scope.root.catalogID, comment, kAlice, 200, "changed"));
    unsigned char* reply = nullptr;
    ASSERT_EQ(1, CSitesCommunity::handleMessage(&scope.root, request, &reply)) << takeError();
    ommDisposePtr(request);
    ASSERT_TRUE(reply);
    unsigned char* const expected = bytesOf(newRec());
    ASSERT_EQ(ommGetPtrSize(expected), ommGetPtrSize(reply));
    EXPECT_EQ(0, std::memcmp(expected, reply, ommGetPtrSize(reply)));
    ommDisposePtr(expected);
    ommDisposePtr(reply);
    bool found = false;
    EXPECT_EQ("changed", scope.storedComment(comment, &found).text);
  });
}

TEST(SitesCommunity, TheCatalogIsTheServersOpenDatabase) {
  withComments([](CommentsScope& scope) {
    CInterfacePtr<CCatalog> catalog;
    ASSERT_EQ(1, CSitesCommunity::getCatalog(&scope.root, scope.root.catalogID, &catalog)) << takeError();
    int id = -1, has = 0;
    EXPECT_EQ(1, catalog->getID(&id));
    EXPECT_EQ(scope.root.catalogID, id);
    EXPECT_EQ(1, catalog->hasTable(CXString(kCommentTable), &has));
    EXPECT_EQ(1, has);
    catalog = nullptr;
    // A server process leaves the database open for the next message.
    EXPECT_EQ(1, CSitesCommunity::getCatalog(&scope.root, scope.root.catalogID, &catalog)) << takeError();
    catalog = nullptr;
    EXPECT_EQ(0, CSitesCommunity::getCatalog(&scope.root, scope.root.catalogID + 1, &catalog));
    EXPECT_EQ(0, CSitesCommunity::getCatalog(nullptr, scope.root.catalogID, &catalog));
    EXPECT_FALSE(catalog);
  });
}

}  // namespace
