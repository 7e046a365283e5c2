// The readers of a stream dictionary's Filter and DecodeParms values for
// the document reader's stream reads.

#ifndef DECODE_PARAMS_READER_H
#define DECODE_PARAMS_READER_H

#include <list>

#include "PDFText.h"

class CDecodeParams;
class CPDFDoc;

// DecodeParms at the document's cursor into `params`: null, a dictionary, an
// array of dictionaries (read one after the other into the same record,
// later keys overriding earlier ones; a null stands for a filter without
// parameters and is passed over), or a reference to either.
int readDecodeParams2(CPDFDoc* doc, CDecodeParams* params);
// Filter at the document's cursor, appended to `filters`: a name, an array
// of names, or a reference to either.
int readStreamFilters(CPDFDoc* doc, std::list<CPDFText>* filters);

#endif  // DECODE_PARAMS_READER_H
