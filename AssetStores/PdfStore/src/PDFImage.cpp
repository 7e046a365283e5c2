// The image record.

#include "PDFImage.h"

#include "ModuleIdentity.h"

// Ties each record's life to the module's live count and keeps one soft mask reference at most.
CPDFImage::CPDFImage() { increaseModuleUsage(__FILE__, __LINE__); }

CPDFImage::~CPDFImage() {
  setSoftMask(nullptr);
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CPDFImage::setSoftMask(CPDFImage* mask) {
  if (m_softMask) m_softMask->ExternalRelease();
  m_softMask = mask;
}
