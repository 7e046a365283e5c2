// CPrintSet: one print set, a named set of the list 'PrtS' (CPrintSets.h):
// page and margins in millimetres (float64), orientation, layout choices
// and the record view set and view to print with. Every reader has a
// default (an A4 portrait page with 20 mm margins, 0, empty texts), gives
// it when its key is missing or cannot be read, and returns 1.

#ifndef C_PRINT_SET_H
#define C_PRINT_SET_H

#include "CPrefsSet.h"

class CPrintSet : public CPrefsSet {
 public:
  // A new set object over `set` with one reference: 1, or 0 (error 1000
  // when it cannot be allocated).
  static int createPrintSet(CVelmoraSession* session, int childReference, IPack* set, CPrintSet** out);

  // 'PMTp', 'PMLf', 'PMBt', 'PMRt': 20.0.
  int getTopMargin(double* millimetres);
  int getLeftMargin(double* millimetres);
  int getBottomMargin(double* millimetres);
  int getRightMargin(double* millimetres);
  // 'PgWt' 210.0, 'PgHt' 297.0.
  int getPageWidth(double* millimetres);
  int getPageHeight(double* millimetres);
  // 'POrt', 'Mode', 'SpMd' as stored: 0.
  int getLandscape(int* landscape);
  int getLayoutMode(int* mode);
  int getSimpleMode(int* mode);
  // 'SSpS' the record view set, 'SSpV' its view: empty.
  int getSpecificRVS(CXString* setName);
  int getSpecificViewMode(CXString* view);

 private:
  CPrintSet();

  double lengthOr(unsigned key, double fallback);
  int textOr(unsigned key, CXString* text);
};

#endif  // C_PRINT_SET_H
