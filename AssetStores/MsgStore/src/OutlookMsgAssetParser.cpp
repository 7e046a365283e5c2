// The walk through a message's attachments (OutlookMsgAssetParser.h).

#include "OutlookMsgAssetParser.h"

#include <new>

#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "MSOutlookMsgReader.h"
#include "ModuleIdentity.h"
#include "OutlookMsgAssetAccess.h"

ORVAN_BEGIN_INTERFACE_MAP(COutlookMsgAssetParser, COrvanTarget)
ORVAN_INTERFACE_PART(COutlookMsgAssetParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(COutlookMsgAssetParser, IAssetParser)

COutlookMsgAssetParser::COutlookMsgAssetParser() { increaseModuleUsage(__FILE__, __LINE__); }

COutlookMsgAssetParser::~COutlookMsgAssetParser() {
  delete m_reader;
  decreaseModuleUsage(__FILE__, __LINE__);
}

tResultCode COutlookMsgAssetParser::createAssetParser(IAssetAccess* message, IAssetParser** parser) {
  *parser = nullptr;
  CMSOutlookMsgReader* reader = nullptr;
  if (!CMSOutlookMsgReader::createInstance(message, &reader)) return kcomFailure;
  COutlookMsgAssetParser* const made = new (std::nothrow) COutlookMsgAssetParser;
  if (!made) {
    delete reader;
    return msgStoreOutOfMemory();
  }
  made->m_reader = reader;
  const tResultCode result = made->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(parser));
  made->ExternalRelease();
  return result;
}

tResultCode COutlookMsgAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  *asset = nullptr;
  CInterfacePtr<IStructStorage> attachment;
  {
    CCthLockGuard<CCthRecursiveLock> guard(messageFileLock());
    if (!guard.locked() || !m_reader->getIndAttachment(m_next, &attachment)) return 1;
  }
  if (!COutlookMsgAssetAccess::createAssetAccess(attachment, asset)) {
    return 1;
  }
  ++m_next;
  if (relation) *relation = ID_AssetRelationContains;
  return kcomSuccess;
}

tResultCode COutlookMsgAssetParser::XIAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  ORVAN_METHOD_PROLOGUE(COutlookMsgAssetParser, IAssetParser);
  return pThis->getNextRelatedAsset(asset, relation);
}
