// The image record and the stream container.

#include "PDFImage.h"

#include "DecodeParams.h"
#include "ModuleIdentity.h"
#include "ommMemory.h"

CPDFStream::~CPDFStream() { disposeData(); }

void CPDFStream::disposeData() {
  if (m_data) ommDisposeHdl(m_data);
  m_data = nullptr;
  m_filters.clear();
  for (CDecodeParams* params : m_decodeParams) delete params;
  m_decodeParams.clear();
}

CPDFImage::CPDFImage() { increaseModuleUsage(__FILE__, __LINE__); }

CPDFImage::~CPDFImage() {
  setSoftMask(nullptr);
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CPDFImage::setSoftMask(CPDFImage* mask) {
  if (m_softMask) m_softMask->ExternalRelease();
  m_softMask = mask;
}
