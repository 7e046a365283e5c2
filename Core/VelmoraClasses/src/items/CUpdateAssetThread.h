// CUpdateAssetThread: brings an item up to date with its asset after the
// asset's newest version was deleted, on a thread of its own when the
// deletion ran on a local session's main thread. The thread holds the item
// and deletes itself when done.

#ifndef C_UPDATE_ASSET_THREAD_H
#define C_UPDATE_ASSET_THREAD_H

#include "CCthThread.h"
#include "CXString.h"

class CItem;

class CUpdateAssetThread : public CCthThread {
 public:
  // Starts a thread that updates `item` from its asset in the set
  // `setName`; 0 when it cannot be started.
  static int startFor(CItem* item, const CXString& setName);
  // The update itself, with error reporting silenced; its failure is not
  // reported.
  static void updateItem(CItem* item, const CXString& setName);

  ~CUpdateAssetThread() override;
  void run() override;

 private:
  CUpdateAssetThread(CItem* item, const CXString& setName);

  CItem* m_item;
  CXString m_setName;
};

#endif  // C_UPDATE_ASSET_THREAD_H
