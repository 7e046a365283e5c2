// The item update after a version deletion (CUpdateAssetThread.h).

#include "items/CUpdateAssetThread.h"

#include <new>

#include "CGUIDUtils.h"
#include "CItem.h"
#include "uerErrors.h"

CUpdateAssetThread::CUpdateAssetThread(CItem* item, const CXString& setName)
    : CCthThread("AssetUpdateItemThread"), m_item(item), m_setName(setName) {
  m_item->AddRef();
}

CUpdateAssetThread::~CUpdateAssetThread() { m_item->Release(); }

int CUpdateAssetThread::startFor(CItem* item, const CXString& setName) {
  CUpdateAssetThread* const thread = new (std::nothrow) CUpdateAssetThread(item, setName);
  if (!thread) return uerNoError(1000);
  thread->setAutoDelete();
  if (thread->start()) return 1;
  delete thread;
  return 0;
}

void CUpdateAssetThread::run() { updateItem(m_item, m_setName); }

void CUpdateAssetThread::updateItem(CItem* item, const CXString& setName) {
  CuerSilentScope silent;
  _GUID purpose;
  if (!CGUIDUtils::createGUID(&purpose)) return;
  item->update(purpose, setName, CXString(), 1, 1, 1, nullptr, nullptr);
}
