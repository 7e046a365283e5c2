// CSitesCommunity: the server module of discussion comments on asset
// records. It runs in the server process, where the server root hands it
// the messages that clients send to the module kSitesCommunityModuleClassID
// (CServer::sendServerModuleMessage), and works on the served catalog
// through the class library's catalog and item objects.
//
// A discussion is a comment thread of an asset record (a row of the table
// field g_fidUserCommentThread whose g_fidUserCommentType holds the value ID
// 4); its comments are rows of the thread's table field
// g_fidUserCommentThreadComment, each with its modification date, author
// (a unique user ID, scGetUserUID) and text.
//
// Message: a record pack whose 'MsID' selects the operation:
//   'WrDE' add a comment: 'CaID' catalog, 'Item' asset record ID, 'Auth',
//          'Date', 'Text'; a new thread holds it;
//   'MdDE' change a comment: 'CaID', 'Item' comment row ID, 'Auth', 'Date',
//          'Text' (an empty text keeps the stored one);
//   'DlDE' delete a comment: 'CaID', 'Item' comment row ID, 'Auth'; a thread
//          left without comments goes too.
// 'Auth' must be the caller's unique ID, and a comment is changed or deleted
// only by its author: otherwise error 28 and nothing changes. The reply
// carries no data.
//
// The catalog work runs without the thread's session context, as the server
// itself; the context is set back before an operation returns, and when
// that fails the operation fails. The class keeps no state and has no
// instances; several threads may handle messages at once. Operations return
// 1 on success and 0 on failure, with the error of the failing step on the
// calling thread.

#ifndef C_SITES_COMMUNITY_H
#define C_SITES_COMMUNITY_H

class CCatalog;
class IDBManagerServer;
class IPack;

// The class ID under which clients address the module, in the text form
// the server root compares.
inline constexpr char kSitesCommunityModuleClassID[] = "{8511ECF1-F0B5-471A-A8A0-6E1EEACDC1BD}";

class CSitesCommunity {
 public:
  CSitesCommunity() = delete;

  // The server root's entry: `message` is a memory pointer (ommNewPtr)
  // holding a message pack in the stream byte order; on success `reply`
  // receives a new memory pointer holding an empty record pack in the
  // stream byte order, which the caller frees. On failure `reply` is left
  // as it was.
  static int handleMessage(IDBManagerServer* server, unsigned char* message, unsigned char** reply);
  // Handles one message pack. A null pack or a missing 'MsID' gives 0
  // without an error; an unknown 'MsID' error 28.
  static int handleMessage(IDBManagerServer* server, IPack* message);
  static int handleAddDiscussionComment(IDBManagerServer* server, IPack* message);
  static int handleModifyDiscussionComment(IDBManagerServer* server, IPack* message);
  static int handleDeleteDiscussionComment(IDBManagerServer* server, IPack* message);
  // A catalog object, in the process's local session, over the server's
  // open database `catalogID`, handed out with one reference.
  static int getCatalog(IDBManagerServer* server, int catalogID, CCatalog** catalog);
};

#endif  // C_SITES_COMMUNITY_H
