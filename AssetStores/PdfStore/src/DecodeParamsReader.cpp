// The readers of Filter and DecodeParms (see DecodeParamsReader.h).

#include "DecodeParamsReader.h"

#include "DecodeParams.h"
#include "PDFDoc.h"

namespace {

int readDecodeParamsProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  CDecodeParams* params = static_cast<CDecodeParams*>(refcon);
  CDecodeParamsFlateLZW& flate = params->m_flateLZW;
  CDecodeParamsCCITTFax& fax = params->m_ccittFax;
  if (key.equals("Predictor")) return doc->readInt(&flate.m_predictor);
  if (key.equals("Colors")) return doc->readInt(&flate.m_colors);
  if (key.equals("BitsPerComponent")) return doc->readInt(&flate.m_bitsPerComponent);
  if (key.equals("EarlyChange")) return doc->readInt(&flate.m_earlyChange);
  if (key.equals("Columns")) {
    int32 columns = 0;
    if (!doc->readInt(&columns)) return 0;
    params->setColumns(columns);
    return 1;
  }
  if (key.equals("K")) return doc->readInt(&fax.m_k);
  if (key.equals("DamagedRowsBeforeError")) return doc->readInt(&fax.m_damagedRowsBeforeError);
  if (key.equals("Rows")) return doc->readInt(&fax.m_rows);
  if (key.equals("EndOfLine")) return doc->readBool(&fax.m_endOfLine);
  if (key.equals("EncodedByteAlign")) return doc->readBool(&fax.m_encodedByteAlign);
  if (key.equals("BlackIs1")) return doc->readBool(&fax.m_blackIs1);
  if (key.equals("EndOfBlock")) return doc->readBool(&fax.m_endOfBlock);
  if (key.equals("ColorTransform")) return doc->readInt(&params->m_dct.m_colorTransform);
  if (key.equals("Name")) return doc->readName(&params->m_crypt);
  if (key.equals("JBIG2Globals")) {
    tPDFObjID globals = 0;
    const CPDFPos back = doc->getPos();
    const int result = doc->readObjectID(&globals, nullptr) && doc->readStream(globals, &params->m_jbig2);
    return doc->setPos(back) && result;
  }
  return 1;
}

}  // namespace

int readDecodeParams2(CPDFDoc* doc, CDecodeParams* params) {
  int found = 0;
  if (doc->startsWith("null", 1, &found) && found) return 1;
  if (!doc->startsWith("[", 1, &found)) return 0;
  if (!found) {
    // A reference to the dictionary or the array.
    bool followed = false;
    const int result = doc->followIfReference([&] { return readDecodeParams2(doc, params); }, &followed);
    return followed ? result : doc->parseDictionary(readDecodeParamsProc, params);
  }
  for (;;) {
    if (!doc->startsWith("]", 1, &found)) return 0;
    if (found) return 1;
    // A filter without parameters: those of the filters after it follow.
    if (doc->startsWith("null", 1, &found) && found) continue;
    if (!doc->parseDictionary(readDecodeParamsProc, params)) return 0;
  }
}

int readStreamFilters(CPDFDoc* doc, std::list<CPDFText>* filters) {
  int found = 0;
  if (!doc->startsWith("[", 1, &found)) return 0;
  if (!found) {
    bool followed = false;
    const int result = doc->followIfReference([&] { return readStreamFilters(doc, filters); }, &followed);
    if (followed) return result;
    CPDFText name;
    if (!doc->readName(&name)) return 0;
    filters->push_back(name);
    return 1;
  }
  for (;;) {
    if (!doc->startsWith("]", 1, &found)) return 0;
    if (found) return 1;
    CPDFText name;
    if (!doc->readName(&name)) return 0;
    filters->push_back(name);
  }
}
