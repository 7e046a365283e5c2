// The stream-filter parameters.

#include "DecodeParams.h"

void CDecodeParams::init() {
  m_flateLZW.init();
  m_ccittFax.init();
  m_jbig2.init();
  m_dct.init();
  m_crypt.init();
}
