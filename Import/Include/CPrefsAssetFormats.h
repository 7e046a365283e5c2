// CPrefsAssetFormats: the reader over an asset-handling set's format list
// 'AHFo', one record per file format: 'FFFN' its name for people, 'FFFE'
// its default extension, 'FFMT' its default Macintosh type, 'FAct' active
// (non-zero: cataloged), 'FIDX' its index in its filter's table, 'FFID' the
// filter's identifier of it, 'UID ' the filter's class ID (lower-case
// braced text), 'FSta' state bits (1 the filter is installed and has the
// format, 2 the filter has a setup dialog for it). Object-heap type name
// "PreferencesAssetFormats".
//
// Operations return 1 on success and 0 on failure; packs handed out carry
// one reference. Nothing here records an error but a failed allocation.

#ifndef C_PREFS_ASSET_FORMATS_H
#define C_PREFS_ASSET_FORMATS_H

#include "CBasePrefs.h"

class CPrefsAssetFormats : public CBasePrefs {
 public:
  CPrefsAssetFormats();

  // The reader of the set's 'AHFo'. A set without one gives a reader
  // without a list, whose readers fail; a null set fails.
  static int createAssetFormats(CVelmoraSession* session, int childReference, IPack* setPack, CPrefsAssetFormats** out);
  int initialize(CVelmoraSession* session, int childReference, IPack* setPack);

  int countFormats(unsigned int* count);
  // The entry record at `index`, below the count.
  int getIndFormatEntry(unsigned int index, IPack** entry);
  // Whether the entry's 'FAct' is non-zero; `active` is left alone when
  // the entry or its 'FAct' cannot be read.
  int isIndFormatActive(unsigned int index, int* active);
};

#endif  // C_PREFS_ASSET_FORMATS_H
