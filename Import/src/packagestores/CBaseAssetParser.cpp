// CBaseAssetParser (CBaseAssetParser.h): the host and counter of a parser
// of pages, and the nested part that hands the call to the virtual
// operation.

#include "CBaseAssetParser.h"

#include "ModuleIdentity.h"

CBaseAssetParser::CBaseAssetParser() { increaseModuleUsage(__FILE__, __LINE__); }

CBaseAssetParser::~CBaseAssetParser() { decreaseModuleUsage(__FILE__, __LINE__); }

void CBaseAssetParser::OnFinalRelease() {
  m_host = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CBaseAssetParser::initialize(IAssetAccess* host) {
  m_host = host;
  return kcomSuccess;
}

tResultCode CBaseAssetParser::getNextRelatedAsset(IAssetAccess**, _GUID*) { return kcomNotImplemented; }

ORVAN_IMPLEMENT_IUNKNOWN(CBaseAssetParser, IAssetParser)

tResultCode CBaseAssetParser::XIAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  ORVAN_METHOD_PROLOGUE(CBaseAssetParser, IAssetParser);
  return pThis->getNextRelatedAsset(asset, relation);
}
