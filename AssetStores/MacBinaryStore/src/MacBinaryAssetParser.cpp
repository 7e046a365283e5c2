// The walk through a MacBinary container (MacBinaryAssetParser.h).

#include "MacBinaryAssetParser.h"

#include "MacBinaryAssetAccess.h"
#include "ModuleIdentity.h"

// Walks the single file inside a MacBinary host. initialize has to accept the host before the walk
// starts, because getNextRelatedAsset builds the contained access from the stored m_host. The
// interface part forwards to the outer object, which holds the host and the call counter.
ORVAN_BEGIN_INTERFACE_MAP(CMacBinaryAssetParser, COrvanTarget)
ORVAN_INTERFACE_PART(CMacBinaryAssetParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CMacBinaryAssetParser, IAssetParser)

CMacBinaryAssetParser::CMacBinaryAssetParser() { increaseModuleUsage(__FILE__, __LINE__); }

CMacBinaryAssetParser::~CMacBinaryAssetParser() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CMacBinaryAssetParser::initialize(IAssetAccess* host) {
  if (!CMacBinaryAssetAccess::isMacBinaryFormat(host)) return kcomFailure;
  m_host = host;
  return kcomSuccess;
}

tResultCode CMacBinaryAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  *asset = nullptr;
  // The counter moves on before the access is made, so a failed first call is not retried.
  if (m_calls++ != 0) return 1;
  *relation = ID_AssetRelationContains;
  return CMacBinaryAssetAccess::createMacBinaryAccess(m_host, asset);
}

tResultCode CMacBinaryAssetParser::XIAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  ORVAN_METHOD_PROLOGUE(CMacBinaryAssetParser, IAssetParser);
  return pThis->getNextRelatedAsset(asset, relation);
}
