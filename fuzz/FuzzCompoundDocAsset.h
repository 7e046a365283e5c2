// What the compound-document filter's fuzz target and benchmark hand the
// filter: a compound file in a data stream as an asset with the extension,
// Mac file type and creator of one of the filter's rows (and, on request,
// IPowerPointAssetAccess, as the PowerPoint stores' assets answer), and a
// host the filter only keeps. Neither counts references: they live on the
// caller's stack.

#ifndef FUZZ_FUZZ_COMPOUND_DOC_ASSET_H
#define FUZZ_FUZZ_COMPOUND_DOC_ASSET_H

#include "AssetAccessStub.h"
#include "CompoundDocFormats.h"
#include "IDataStream.h"
#include "PowerPointMarkerPart.h"
#include "uStringUtils.h"

class CCompoundDocAsset final : public CAssetAccessStub {
 public:
  CCompoundDocAsset(IDataStream* stream, unsigned row, bool powerPointAccess = false)
      : m_stream(stream), m_format(g_supportedFormats[row]), m_powerPointAccess(powerPointAccess) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) {
      *out = static_cast<IAssetAccess*>(this);
    } else {
      *out = m_powerPointAccess && iid == IID_IPowerPointAssetAccess ? &m_powerPointPart : nullptr;
    }
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int, IDataStream** out) override {
    *out = m_stream;
    return m_stream->setPos(0);
  }
  tResultCode getFileNameExtension(unsigned short** extension) override {
    return uStringNewFromCharString(m_format.extension, extension) == 0 ? kcomSuccess : kcomFailure;
  }
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override {
    if (uStringNewFromCharString(m_format.macType, type) != 0) return kcomFailure;
    return uStringNewFromCharString(m_format.macCreator, creator) == 0 ? kcomSuccess : kcomFailure;
  }

 private:
  IDataStream* m_stream;
  const tFilterFormatEntry& m_format;
  bool m_powerPointAccess;
  CPowerPointMarkerPart m_powerPointPart{this};
};

class CKeptHost final : public IUnknown {
 public:
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
};

#endif  // FUZZ_FUZZ_COMPOUND_DOC_ASSET_H
