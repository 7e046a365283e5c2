// CRecordViewSet: one record view set, a named set of the list 'RCVW'
// (CRecordViewSets.h): which view opens by default ('Auto', 'AuVw') and,
// per view of 'VwLs' (an element named by 'VUID', matched ignoring case),
// the view's options 'SOpG': its field list 'FUID', colours, frame,
// thumbnail, field-name display, font 'UNXF' and label colour.
//
// Each per-view reader finds the view's options first; a missing view,
// options or key gives the reader's default. Readers with a default never
// fail. Operations return 1 on success and 0 on failure, recording no
// error; objects and packs handed out carry one reference.

#ifndef C_RECORD_VIEW_SET_H
#define C_RECORD_VIEW_SET_H

#include "CPrefsSet.h"

class CPrefsFieldList;

// The views a record view set names ('AuVw', 'VUID'), by the identifiers
// "com.orvan.recordviewsets.views." + ThumbnailView, DetailsView, InfoView,
// PreviewView, PaletteMode and ReportView.
enum tPreferredView : int {
  kPreferredViewNone = 0,
  kPreferredViewThumbnail = 1,
  kPreferredViewDetails = 2,
  kPreferredViewInfo = 3,
  kPreferredViewPreview = 4,
  kPreferredViewPalette = 5,
  kPreferredViewReport = 6
};

class CRecordViewSet : public CPrefsSet {
 public:
  // A new set object over `set` with one reference: 1, or 0 (error 1000
  // when it cannot be allocated).
  static int createRecordViewSet(CVelmoraSession* session, int childReference, IPack* set, CRecordViewSet** out);

  // The view's field list 'FUID'; fails when missing.
  virtual int getFieldList(const CXString& viewID, CPrefsFieldList** out);
  // 'BKCL', 0xEEEEEE.
  virtual int getBackgroundColor(const CXString& viewID, unsigned* color);
  // 'SHFR' as a flag, 1.
  virtual int getShowFrame(const CXString& viewID, int* show);
  // 'IMSP' as stored, 0.
  virtual int getSpacing(const CXString& viewID, int* spacing);
  // 'SHFN', 'SHFV' as flags, 0.
  virtual int getShowFieldNames(const CXString& viewID, int* show);
  virtual int getShowFieldValues(const CXString& viewID, int* show);
  // What getFont gives.
  virtual int getShowFieldNameFont(const CXString& viewID, CXString* name, unsigned* size, unsigned* style,
                                   unsigned* color);
  // 'Auto' as a flag, 0.
  virtual int getUsePreferredView(int* use);
  // 'AuVw' as a view, kPreferredViewNone for another identifier; fails
  // (with the output kPreferredViewNone) when missing.
  virtual int getPreferredView(tPreferredView* view);
  // 'UsLC' (1 only for a stored 1, else 0), the field 'LCFU' names by its
  // GUID text (g_fidLabel when missing or no GUID text), and, when `mode`
  // is given, 'LCMd' (1 only for a stored 1, else 0).
  virtual int getUseLabelColor(const CXString& viewID, int* use, _GUID* field, int* mode);
  // 'UFVO' as a flag, 0.
  virtual int getWantsOverlayedFields(const CXString& viewID, int* wants);
  // 'ThPs' as stored, 1.
  virtual int getThumbnailPosition(const CXString& viewID, int* position);
  // 'ShTR' as a flag, 1.
  virtual int getShowThumbnail(const CXString& viewID, int* show);
  // 'FNAl': 1 for a stored 0, else 0; 1 when missing.
  virtual int getFieldnameAlignment(const CXString& viewID, int* alignment);
  // 'BKCL' (0xEEEEEE), 'AlBC' (else the colour), 'UABC' as stored (0).
  virtual int getBackgroundColors(const CXString& viewID, unsigned* color, unsigned* alternateColor,
                                  int* useAlternate);
  // 'UFFF': 1 for a stored 0, else 0; 0 when missing.
  virtual int getUseCustomFieldnameFont(const CXString& viewID, int* use);
  // The font pack's 'FNam', 'FSiz', 'FSty', 'FCol' over the defaults "", 7,
  // 0, 0: missing keys are passed over, and the first that cannot be read
  // ends the reading.
  virtual int getFont(const CXString& viewID, CXString* name, unsigned* size, unsigned* style, unsigned* color);
  // 'DynL' as a flag, 0.
  virtual int getDynamicLanguageFieldValues(const CXString& viewID, int* dynamic);

  // The view's options 'SOpG': the first element of 'VwLs' with that 'VUID'
  // (elements without one are passed over). Fails when the list, the view
  // or its options are missing, or an element cannot be read.
  int getModuleOptions(const CXString& viewID, IPack** options);

 private:
  CRecordViewSet();

  // The integer `key` of the view's options, else `fallback`.
  int optionOr(const CXString& viewID, unsigned key, int fallback);
  // The same read as a flag: 1 for any non-zero value.
  int optionFlagOr(const CXString& viewID, unsigned key, int fallback);
};

#endif  // C_RECORD_VIEW_SET_H
