// One print set (CPrintSet.h).

#include "CPrintSet.h"

#include <new>

#include "FourCharCode.h"

namespace {

// One default serves all four margins, in millimetres.
constexpr double kMargin = 20.0;
// An A4 page, portrait.
constexpr double kPageWidth = 210.0;
// Neither side takes 'POrt' into account, so the defaults stay 210 by 297 for a landscape set too.
constexpr double kPageHeight = 297.0;

}  // namespace

CPrintSet::CPrintSet() : CObjectHeap("PrintSet"), CPrefsSet("PrintSet") {}

int CPrintSet::createPrintSet(CVelmoraSession* session, int childReference, IPack* set, CPrintSet** out) {
  return handOutInitialized(new (std::nothrow) CPrintSet, out, session, childReference, set);
}

// The value starts as the fallback and the read's result is ignored, so a set without 'PgWt', for
// instance, reports a width of 210 and the getters can always return 1.
double CPrintSet::lengthOr(unsigned key, double fallback) {
  double value = fallback;
  getDoubleItem(pack(), key, &value);
  return value;
}

// The text is cleared first, so a missing item gives an empty string and not what the caller had
// in it.
int CPrintSet::textOr(unsigned key, CXString* text) {
  *text = CXString();
  getStringItem(pack(), key, text);
  return 1;
}

int CPrintSet::getTopMargin(double* millimetres) {
  *millimetres = lengthOr("PMTp"_4cc, kMargin);
  return 1;
}

int CPrintSet::getLeftMargin(double* millimetres) {
  *millimetres = lengthOr("PMLf"_4cc, kMargin);
  return 1;
}

int CPrintSet::getBottomMargin(double* millimetres) {
  *millimetres = lengthOr("PMBt"_4cc, kMargin);
  return 1;
}

int CPrintSet::getRightMargin(double* millimetres) {
  *millimetres = lengthOr("PMRt"_4cc, kMargin);
  return 1;
}

int CPrintSet::getPageWidth(double* millimetres) {
  *millimetres = lengthOr("PgWt"_4cc, kPageWidth);
  return 1;
}

int CPrintSet::getPageHeight(double* millimetres) {
  *millimetres = lengthOr("PgHt"_4cc, kPageHeight);
  return 1;
}

// The stored number is passed on as it is, with 0 when there is none; it isn't reduced to 0 or 1.
int CPrintSet::getLandscape(int* landscape) {
  *landscape = 0;
  getLongItem(pack(), "POrt"_4cc, landscape);
  return 1;
}

int CPrintSet::getLayoutMode(int* mode) {
  *mode = 0;
  getLongItem(pack(), "Mode"_4cc, mode);
  return 1;
}

int CPrintSet::getSimpleMode(int* mode) {
  *mode = 0;
  getLongItem(pack(), "SpMd"_4cc, mode);
  return 1;
}

int CPrintSet::getSpecificRVS(CXString* setName) { return textOr("SSpS"_4cc, setName); }

int CPrintSet::getSpecificViewMode(CXString* view) { return textOr("SSpV"_4cc, view); }
