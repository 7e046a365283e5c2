// CSaveBatch: the records that a run's storing thread saves one after
// another from what the item queue holds, committed together. The catalogs
// the records go to leave the commits of this thread's saves to the
// batch's end (IVleDBSettings::deferCommitsOfThread), and the reports of
// the records saved wait until then too, so that a record reported added
// is on disk, as far as its catalog commits at all, when its report is
// given. A catalog of a server (reached through its client) has no such
// deferral: there the new records wait in the batch instead, and its end
// sends them to their table in one request (ITableAddBatch), which the
// server stores under one commit before it answers; the records added then
// join their items' collections, one request for each collection, and each
// record is finished and reported in its place among the others. A table that
// offers no such request (keepAdd is not used for it) saves and reports
// its records one by one, as before.
//
// A batch lives on the thread that saves; other threads' changes to the
// same catalogs commit as they always do, and with them what the batch
// wrote so far.
//
// The request of a served batch may go ahead (sendAhead): it is sent on a
// thread of its own, which then lists the records added into their
// collections, while the saving thread takes the next records into the
// emptied batch, so that the server's work on one batch and the client's
// on the next overlap. Only one request is ever out: the next sendAhead or
// end first waits for its answer and finishes its adds, whose reports thus
// keep their place before those of the records after them.
//
// The records added inside one container add themselves to its list of
// contained records with one save of it for a request's adds; a container
// that got members in a request is saved after the first request that
// gives it none (or by saveContainerLists), so that one whose members come
// in over several requests is saved once.
//
// An add may name its kin (tKin): the criterion of its guard's query that the
// records of assets like its own match, and its asset. Before its request
// goes, its guard is told to pass over the records of its kin added before
// it that hold other assets (as the duplicate check would find on
// searching them): those of earlier requests of the batch's life by their
// IDs (tTableAdd::examined; the latest of them, kMostAddedKin), those of
// its own request by their places (tTableAdd::passed). The members of
// archives whose almost unique IDs are one shared time stamp then go in
// with their batch, where each guard would otherwise find the others and
// send its record to be searched and saved by itself. Records whose assets
// cannot be told apart, and kin no longer kept, are left to the guard,
// which finds them as before.

#ifndef SAVE_BATCH_H
#define SAVE_BATCH_H

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "IAssetAccess.h"
#include "ITableAddBatch.h"
#include "IVleDB.h"
#include "items/ReverseLinkBatch.h"

class CCatalog;
class CWakeUpCount;

class CSaveBatch {
 public:
  CSaveBatch();
  // Ends the batch when end() was not called.
  ~CSaveBatch();
  CSaveBatch(const CSaveBatch&) = delete;
  CSaveBatch& operator=(const CSaveBatch&) = delete;

  // The calling thread's saves into `catalog` wait for the batch's end from
  // now on. A catalog that cannot defer (a served one, or one whose
  // commits another thread defers) is left as it is, silently.
  void join(CCatalog* catalog);
  // A saved record's report (`report` fires its event), given at the end.
  void keepReport(std::function<int()> report);
  // A new record that the end sends to `table` with the other adds kept
  // for it; once added, the end adds it to `collection` (its item's) with
  // the other records added for it. `finish` then gets the add with its
  // outcome, in the order of the reports, and whether the record is in
  // `collection` now; a record that could not join it is not. When the
  // request fails as a whole every add of it fails with the request's
  // error.
  typedef std::function<int(const tTableAdd& outcome, bool listed)> tFinishAdd;
  // An add's kin: the records added with the same `key`, a criterion of the
  // guard's query that they match (CDuplicateCheck::guardQuery); an empty
  // one has none. `asset` tells theirs apart from its own.
  struct tKin {
    CXString key;
    CInterfacePtr<IAssetAccess> asset;
  };
  void keepAdd(ITableAddBatch* table, tTableAdd add, CItemCollection* collection, tFinishAdd finish,
               tKin kin = {});
  // Whether the end sends adds kept.
  bool sendsAdds() const;
  // Whether nothing was kept or joined since the batch last went.
  bool isEmpty() const { return m_kept.empty() && m_catalogs.empty(); }
  // Makes the commits the joined catalogs deferred and sends the adds kept,
  // then gives the reports and finishes the adds in the order kept; the
  // batch is empty afterwards and may be joined again. 0 when a commit, a
  // report or a finish failed; every one is still tried. The reports run
  // silently; a finish may record an error (that of its failed add) for
  // the caller's list of collected errors.
  int end();
  // Makes the commits the joined catalogs deferred and sends the adds kept
  // on a thread of their own, which lists the records added into their
  // collections too, after finishing those sent ahead before; the
  // batch is empty afterwards and may be joined again. `answered` is
  // signalled when the answer is in (sentAheadAnswered). 0 when a commit or
  // a finish of the adds before failed.
  int sendAhead(CWakeUpCount* answered);
  // Whether adds sent ahead wait for their finish, and their answer is in.
  bool sentAheadAnswered() const;
  // Whether adds sent ahead still await their answer.
  bool awaitsSentAhead() const;
  // Waits for the answer to the adds sent ahead, if any, and finishes and
  // reports them as end() does. 0 when a finish failed.
  int finishSentAhead();
  // Saves the lists of contained records that the finishes hand on from
  // one request to the next (the batch's destruction does too). 0 when a
  // save failed.
  int saveContainerLists();

 private:
  // A report or, with a table, an add and its finish.
  struct tKept {
    std::function<int()> report;
    CInterfacePtr<ITableAddBatch> table;
    tTableAdd add;
    CInterfacePtr<CItemCollection> collection;
    bool listed = false;
    tFinishAdd finish;
    tKin kin;
    std::string kinKey;
  };
  // A record added with a kin, for the guards of the requests after it.
  struct tAddedKin {
    CInterfacePtr<ITableAddBatch> table;
    std::string key;
    CInterfacePtr<IAssetAccess> asset;
    int id;
  };
  // Sends the adds of `kept` to `table`, each with its outcome afterwards.
  static void sendAdds(ITableAddBatch* table, std::vector<tKept>* kept);
  // Adds the records of `kept` added for `collection` to it, and marks
  // them listed when that succeeded.
  static void listAdded(CItemCollection* collection, std::vector<tKept>* kept);
  // Every table's adds of `kept`, one request each.
  static void sendAllAdds(std::vector<tKept>* kept);
  // Sends the adds of `kept`, then lists the records added, one request
  // for each collection.
  static void storeAll(std::vector<tKept>* kept);
  // Gives the reports and finishes of `kept`, stored, in order.
  int finishKept(std::vector<tKept>* kept);
  // Makes the commits the joined catalogs deferred. 0 when one failed.
  int commitJoined();
  // Finishes the adds sent ahead and makes the commits; the adds kept, now
  // out of the batch, their guards told which kin to pass over. *all 0
  // when a finish or a commit failed.
  std::vector<tKept> takeForSending(int* all);
  // Tells the guards of `kept` which kin to pass over.
  void passKin(std::vector<tKept>* kept) const;
  // Keeps the records of `kept` added with a kin.
  void keepAddedKin(const std::vector<tKept>& kept);
  // Forgets one record of m_addedKin: the oldest whose key no other
  // record kept has, else the oldest.
  void forgetAddedKin();
  // finishKept, then keepAddedKin.
  int finishAndKeepKin(std::vector<tKept>* kept);

  class CAheadSend;

  std::vector<CInterfacePtr<IVleDBSettings>> m_catalogs;
  std::vector<tKept> m_kept;
  std::unique_ptr<CAheadSend> m_ahead;
  // The changes of containers' lists whose members were still coming.
  CReverseLinkBatch::tHeld m_heldLinks;
  // The records added with a kin that are kept, oldest first, and how many
  // of them have each key.
  std::deque<tAddedKin> m_addedKin;
  std::unordered_map<std::string, unsigned> m_kinCounts;
};

#endif  // SAVE_BATCH_H
