// The IPowerPointAssetAccess part of an asset double that answers the
// interface only as the mark of a PowerPoint store's asset, which is all
// the compound-document filter asks of it: its references go to the
// double, and its operations provide nothing (0x80000001).

#ifndef ORVANLIB_TESTS_POWER_POINT_MARKER_PART_H
#define ORVANLIB_TESTS_POWER_POINT_MARKER_PART_H

#include "IPowerPointAssetAccess.h"

class CPowerPointMarkerPart final : public IPowerPointAssetAccess {
 public:
  explicit CPowerPointMarkerPart(IUnknown* outer) : m_outer(outer) {}
  CPowerPointMarkerPart(const CPowerPointMarkerPart&) = delete;
  CPowerPointMarkerPart& operator=(const CPowerPointMarkerPart&) = delete;

  tResultCode QueryInterface(const _GUID& iid, void** out) override { return m_outer->QueryInterface(iid, out); }
  u32 AddRef() override { return m_outer->AddRef(); }
  u32 Release() override { return m_outer->Release(); }
  tResultCode getSlide(CSlide*) override { return kcomNotImplemented; }
  tResultCode getHostDocument(CObjectHeap**) override { return kcomNotImplemented; }
  tResultCode getSlidePath(unsigned short**) override { return kcomNotImplemented; }

 private:
  IUnknown* const m_outer;
};

#endif  // ORVANLIB_TESTS_POWER_POINT_MARKER_PART_H
