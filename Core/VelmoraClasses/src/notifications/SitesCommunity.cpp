// The discussion comments module (CSitesCommunity.h): the server root's
// byte entry, the dispatch of a message pack, the author checks, and the
// three operations on comment threads and their comments. It relies on the
// server root for the open engine database of a catalog, on the in-process
// catalog client to wrap it, and on the catalog, collection and item
// objects for the rows.

#include "CSitesCommunity.h"

#include <cstring>

#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "COrvanCOM.h"
#include "CStringEnumFieldValue.h"
#include "CXString.h"
#include "session/ClassLibraryErrors.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IDBManagerServer.h"
#include "IDatabase.h"
#include "IDatabaseClient.h"
#include "ILocalDatabases.h"
#include "IPack.h"
#include "IQuery.h"
#include "ISetBaseObject.h"
#include "QueryUtils.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "scSessionContext.h"
#include "uerErrors.h"

namespace {

// The message's keys and operations.
constexpr unsigned kOperationKey = "MsID"_4cc;
constexpr unsigned kCatalogKey = "CaID"_4cc;
constexpr unsigned kItemKey = "Item"_4cc;
constexpr unsigned kAuthorKey = "Auth"_4cc;
constexpr unsigned kDateKey = "Date"_4cc;
constexpr unsigned kTextKey = "Text"_4cc;
constexpr int kAddComment = int("WrDE"_4cc);
constexpr int kModifyComment = int("MdDE"_4cc);
constexpr int kDeleteComment = int("DlDE"_4cc);

// The comment type of a discussion thread.
constexpr int kDiscussionType = 4;

bool succeeded(tResultCode result) { return !comFailed(result); }

// What a message says of one comment; the date and text only where the
// operation reads them.
struct tComment {
  int catalog = 0;
  int item = 0;
  CXString author;
  int date = 0;
  CXString text;
};

int readComment(IPack* message, bool withContent, tComment* comment) {
  return succeeded(message->getLong(kCatalogKey, &comment->catalog)) &&
         succeeded(message->getLong(kItemKey, &comment->item)) &&
         succeeded(message->getString(kAuthorKey, &comment->author)) &&
         (!withContent || (succeeded(message->getLong(kDateKey, &comment->date)) &&
                           succeeded(message->getString(kTextKey, &comment->text))));
}

// Whether the message's author is the calling user; error 28 when another
// user is named.
int isCaller(IPack* message) {
  CXString author, caller;
  if (!succeeded(message->getString(kAuthorKey, &author)) || !scGetUserUID(nullptr, &caller)) return 0;
  return author == caller ? 1 : uerNoError(kNotAllowed);
}

// Runs `work` as the server itself (scSessionContext.h): the catalog work
// is the server's, the caller's part having been checked.
template <class Work>
int asServer(Work work) {
  const CscActingAsServer server;
  return work();
}

// The frame of every operation: the author check while the caller's
// context is set, then the message's comment and `work` as the server.
template <class Work>
int handleAsAuthor(IPack* message, bool withContent, Work work) {
  tComment comment;
  return message && isCaller(message) &&
         asServer([&] { return readComment(message, withContent, &comment) && work(comment); });
}

// Sets `field` through `set` when `layout` defines it; a field the layout
// lacks is passed over.
template <class Set>
int setDefined(CLayout* layout, const _GUID& field, Set set) {
  int defined = 0;
  return layout->hasFieldDefinition(field, &defined) && (!defined || set());
}

int setDiscussionType(CItem* thread) {
  CInterfacePtr<CStringEnumFieldValue> type;
  return thread->getStringEnumValue(g_fidUserCommentType, &type) && type->setID(kDiscussionType) &&
         thread->setStringEnumValue(g_fidUserCommentType, type);
}

// A new row of the table field `field` of `host`, and the rows' layout.
int newRow(CItem* host, const _GUID& field, CLayout** layout, CItem** row) {
  CInterfacePtr<CItemCollection> rows;
  return host->getTableValue(field, &rows) && rows->getLayout(layout) && rows->createItem(CXString(), row);
}

// The comment's modification date and, when `withAuthor`, its author;
// its text only when the message carries one.
int writeComment(CItem* row, CLayout* layout, const tComment& comment, bool withAuthor) {
  return setDefined(layout, g_fidModificationDate,
                    [&] { return row->setDateValue(g_fidModificationDate, unsigned(comment.date)); }) &&
         (!withAuthor || setDefined(layout, g_fidUserUniqueIdentifier,
                                    [&] { return row->setStringValue(g_fidUserUniqueIdentifier, comment.author); })) &&
         (comment.text.isEmpty() ||
          setDefined(layout, g_fidComments, [&] { return row->setStringValue(g_fidComments, comment.text); }));
}

// A new discussion thread of the asset record, saved unless the thread
// table has no comment table (`takesComments` 0: nothing is stored).
int addThread(CCatalog* catalog, const tComment& comment, CItem** thread, int* takesComments) {
  CInterfacePtr<CRecordItemCollection> records;
  CInterfacePtr<CRecordItem> record;
  CInterfacePtr<CLayout> layout;
  if (!catalog->newRecordItemCollection(1, &records) || !records->getRecordItemByID(comment.item, &record) ||
      !newRow(record, g_fidUserCommentThread, &layout, thread))
    return 0;
  CItem* const made = *thread;
  return setDefined(layout, g_fidCreationDate,
                    [&] { return made->setDateValue(g_fidCreationDate, unsigned(comment.date)); }) &&
         setDefined(layout, g_fidUserUniqueIdentifier,
                    [&] { return made->setStringValue(g_fidUserUniqueIdentifier, comment.author); }) &&
         setDefined(layout, g_fidUserCommentType, [&] { return setDiscussionType(made); }) &&
         layout->hasFieldDefinition(g_fidUserCommentThreadComment, takesComments) && (!*takesComments || made->save());
}

int addComment(IDBManagerServer* server, const tComment& comment) {
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CItem> thread, row;
  CInterfacePtr<CLayout> layout;
  int takesComments = 0;
  if (!CSitesCommunity::getCatalog(server, comment.catalog, &catalog) ||
      !addThread(catalog, comment, &thread, &takesComments))
    return 0;
  return !takesComments || (newRow(thread, g_fidUserCommentThreadComment, &layout, &row) &&
                            writeComment(row, layout, comment, true) && row->save());
}

// A collection of every row of `table` and its row `id`.
int openRow(CCatalog* catalog, const CXString& table, int id, CItemCollection** rows, CItem** row) {
  return catalog->newItemCollection(table, 1, rows) && (*rows)->getItemByID(id, row);
}

// The sub-table of the table field `field` of `table`, named as the
// catalog's layout names it: sub-tables made by the layout editor carry the
// field's GUID text in upper case, others in lower case.
int subTableOf(CCatalog* catalog, const CXString& table, const _GUID& field, CXString* name) {
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CFieldDefinition> definition;
  return catalog->getLayout(table, &layout) && layout->getFieldDefinition(field, &definition) &&
         definition->getValueTableName(name);
}

// The catalog's tables of the threads and of their comments.
struct tCommentTables {
  CXString threads;
  CXString comments;
};

int commentTablesOf(CCatalog* catalog, tCommentTables* tables) {
  return subTableOf(catalog, CXString("AssetRecords"), g_fidUserCommentThread, &tables->threads) &&
         subTableOf(catalog, tables->threads, g_fidUserCommentThreadComment, &tables->comments);
}

// Only a comment's author changes or deletes it: error 28 for another.
int isWrittenBy(CItem* row, const CXString& author) {
  CXString stored;
  if (!row->getStringValue(g_fidUserUniqueIdentifier, &stored)) return 0;
  return stored == author ? 1 : uerNoError(kNotAllowed);
}

// The comment row `comment.item` of the catalog's comment table, once its
// author is known to be the message's.
int openOwnComment(CCatalog* catalog, const CXString& table, const tComment& comment, CItemCollection** comments,
                   CItem** row) {
  return openRow(catalog, table, comment.item, comments, row) && isWrittenBy(*row, comment.author);
}

int modifyComment(IDBManagerServer* server, const tComment& comment) {
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CItemCollection> comments;
  CInterfacePtr<CItem> row;
  CInterfacePtr<CLayout> layout;
  tCommentTables tables;
  return CSitesCommunity::getCatalog(server, comment.catalog, &catalog) && commentTablesOf(catalog, &tables) &&
         openOwnComment(catalog, tables.comments, comment, &comments, &row) && comments->getLayout(&layout) &&
         writeComment(row, layout, comment, false) && row->save();
}

// Whether comment rows of `thread` remain: a new search of `comments` for
// the rows whose host item is the thread.
int countComments(CCatalog* catalog, const CXString& table, CItemCollection* comments, int thread, int* count) {
  CInterfacePtr<IQuery> query;
  const CXString text = CXString(g_fidHostItemID) + " == " + CXString(thread);
  return quFromString(text, CXString(), catalog, table, kqoUnknownFieldFindsNothing, &query) &&
         comments->find(query, kQueryCombineNew) && comments->countItems(count, nullptr);
}

int deleteComment(IDBManagerServer* server, const tComment& comment) {
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CItemCollection> comments, threads;
  CInterfacePtr<CItem> row, thread;
  tCommentTables tables;
  int threadID = 0, left = 0;
  if (!CSitesCommunity::getCatalog(server, comment.catalog, &catalog) || !commentTablesOf(catalog, &tables) ||
      !openOwnComment(catalog, tables.comments, comment, &comments, &row) ||
      !row->getInt32Value(g_fidHostItemID, &threadID) || !row->deleteItem() ||
      !countComments(catalog, tables.comments, comments, threadID, &left))
    return 0;
  return left || (openRow(catalog, tables.threads, threadID, &threads, &thread) && thread->deleteItem());
}

// The message pack of the bytes of `message`, in host order.
int readMessage(const unsigned char* message, IPack** pack) {
  CInterfacePtr<IPack> made;
  if (!message || !succeeded(createRecPackInstance(&made)) ||
      !succeeded(made->readFromBuffer(message, ommGetPtrSize(message))) || !succeeded(made->swap(0)))
    return 0;
  *pack = made.detach();
  return 1;
}

// A new memory pointer holding an empty record pack in the stream order.
int emptyReply(unsigned char** reply) {
  CInterfacePtr<IPack> pack;
  unsigned size = 0;
  void* bytes = nullptr;
  if (!succeeded(createRecPackInstance(&pack)) || !succeeded(pack->getSize(&size)) || !ommNewPtr(size, &bytes))
    return 0;
  unsigned copied = size;
  if (!succeeded(pack->swap(1)) || !succeeded(pack->copyToBuffer(static_cast<unsigned char*>(bytes), &copied)) ||
      copied != size) {
    ommDisposePtr(bytes);
    return 0;
  }
  *reply = static_cast<unsigned char*>(bytes);
  return 1;
}

}  // namespace

int CSitesCommunity::handleMessage(IDBManagerServer* server, unsigned char* message, unsigned char** reply) {
  CInterfacePtr<IPack> pack;
  return readMessage(message, &pack) && handleMessage(server, pack) && emptyReply(reply);
}

int CSitesCommunity::handleMessage(IDBManagerServer* server, IPack* message) {
  int operation = 0;
  if (!message || !succeeded(message->getLong(kOperationKey, &operation))) return 0;
  switch (operation) {
    case kAddComment:
      return handleAddDiscussionComment(server, message);
    case kModifyComment:
      return handleModifyDiscussionComment(server, message);
    case kDeleteComment:
      return handleDeleteDiscussionComment(server, message);
    default:
      return uerNoError(kNotAllowed);
  }
}

int CSitesCommunity::handleAddDiscussionComment(IDBManagerServer* server, IPack* message) {
  return handleAsAuthor(message, true, [&](const tComment& comment) { return addComment(server, comment); });
}

int CSitesCommunity::handleModifyDiscussionComment(IDBManagerServer* server, IPack* message) {
  return handleAsAuthor(message, true, [&](const tComment& comment) { return modifyComment(server, comment); });
}

int CSitesCommunity::handleDeleteDiscussionComment(IDBManagerServer* server, IPack* message) {
  return handleAsAuthor(message, false, [&](const tComment& comment) { return deleteComment(server, comment); });
}

int CSitesCommunity::getCatalog(IDBManagerServer* server, int catalogID, CCatalog** catalog) {
  CInterfacePtr<IDatabase> database;
  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<ISetBaseObject> base;
  if (!server || !succeeded(server->getDatabase(catalogID, &database)) ||
      !succeeded(comGetFramework()->CoCreateInstance(CLSID_CDatabaseLocal, IID_IDatabaseClient,
                                                     reinterpret_cast<void**>(&client))) ||
      !succeeded(client->QueryInterface(IID_ISetBaseObject, reinterpret_cast<void**>(&base))) ||
      !succeeded(base->setSingleObject(database)))
    return 0;
  return CCatalog::newObject(client, catalog);
}
