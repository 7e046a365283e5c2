// The stream-filter parameters of one stream (its /DecodeParms), one
// record per filter kind, each with its defaults. What the parameters do
// lies with the filters.

#ifndef DECODE_PARAMS_H
#define DECODE_PARAMS_H

#include "PDFImage.h"

class CDecodeParamsFlateLZW {
 public:
  virtual ~CDecodeParamsFlateLZW() = default;
  virtual void init() { *this = CDecodeParamsFlateLZW(); }
  // Bytes of one row and of one pixel, rounded up to whole bytes.
  int32 getRowBytes() const { return int32((int64(m_bitsPerComponent) * m_colors * m_columns + 7) / 8); }
  int32 getPixelBytes() const { return int32((int64(m_bitsPerComponent) * m_colors + 7) / 8); }

  int32 m_predictor = 1;
  int32 m_colors = 1;
  int32 m_bitsPerComponent = 8;
  int32 m_columns = 1;
  int32 m_earlyChange = 1;
};

class CDecodeParamsCCITTFax {
 public:
  virtual ~CDecodeParamsCCITTFax() = default;
  virtual void init() { *this = CDecodeParamsCCITTFax(); }

  int32 m_k = 0;
  int32 m_damagedRowsBeforeError = 0;
  int32 m_columns = 1728;
  int32 m_rows = 0;
  bool m_endOfLine = false;
  bool m_encodedByteAlign = false;
  bool m_blackIs1 = false;
  bool m_endOfBlock = true;
};

// The /JBIG2Globals stream.
class CDecodeParamsJBIG2 : public CPDFStream {
 public:
  virtual void init() { disposeData(); }
};

class CDecodeParamsDCT {
 public:
  virtual ~CDecodeParamsDCT() = default;
  virtual void init() { m_colorTransform = 0; }
  int32 m_colorTransform = 0;
};

// The crypt filter's /Name.
class CDecodeParamsCrypt : public CPDFText {
 public:
  CDecodeParamsCrypt() { init(); }
  virtual void init() {
    setChars("Identity");
    setType(kPDFTextName);
  }
};

class CDecodeParams {
 public:
  CDecodeParams() = default;
  CDecodeParams(const CDecodeParams&) = delete;
  CDecodeParams& operator=(const CDecodeParams&) = delete;
  virtual ~CDecodeParams() = default;
  // Every part back to its defaults.
  virtual void init();
  // A "Columns" key: both kinds that have one.
  void setColumns(int32 columns) { m_flateLZW.m_columns = m_ccittFax.m_columns = columns; }

  CDecodeParamsFlateLZW m_flateLZW;
  CDecodeParamsCCITTFax m_ccittFax;
  CDecodeParamsJBIG2 m_jbig2;
  CDecodeParamsDCT m_dct;
  CDecodeParamsCrypt m_crypt;
};

#endif  // DECODE_PARAMS_H
