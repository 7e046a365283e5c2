// The packs through which the class library refreshes an asset-handling
// set's format list without touching stored preferences: format entry
// packs made from a filter manager's entries (their keys in
// CPrefsAssetFormats.h), and the temporary options tree that a session
// installs while a filter manager reads the formats of one set. Flags: 1
// success, 0 failure; packs handed out carry one reference.

#ifndef ASSET_FORMAT_PACKS_H
#define ASSET_FORMAT_PACKS_H

#include <initializer_list>

#include "CVelmora.h"
#include "CXString.h"
#include "uStringUtils.h"

class IFormatEntry;
class IPack;

// A new UTF-16 text that `get(&units)` hands out (a module's or a format
// entry's), taken into `text` and freed.
template <class tGet>
int takeText(tGet get, CXString* text) {
  unsigned short* units = nullptr;
  if (comFailed(get(&units)) || !units) return 0;
  *text = CXString(units);
  uStringDispose(units);
  return 1;
}

// A display text that `get(language, &units)` hands out: in the library's
// language (CVelmora::g_LanguageID), else in language 0, the module's
// default.
template <class tGetInLanguage>
int takeLocalizedText(tGetInLanguage get, CXString* text) {
  for (const unsigned language : {CVelmora::g_LanguageID, 0u}) {
    if (takeText([&](unsigned short** units) { return get(language, units); }, text)) return 1;
  }
  return 0;
}

// A new format entry record for `entry`: its name in the library's
// language (CVelmora::g_LanguageID), else in language 0; its extension,
// Macintosh type, format index, the filter's identifier of the format and
// the filter's class ID. An entry without its format or filter is
// inactive as the filter manager says, with its stored flag in 'FAct' and
// 'FSta' 0 or 1 as it is available; an available entry whose filter has a
// setup dialog adds 2 to 'FSta'. Any read or write that fails hands out
// nothing.
int newFormatPack(IFormatEntry* entry, IPack** out);

// A new options tree holding only 'SSET'/'AHST' with one set: 'SNam' a new
// GUID's lower-case braced text (also into `setName`), 'AANF'
// `addNewFormats`, 'AHFo' a copy of `formatList` (an empty list when
// null) and 'MoPr' a copy of `moduleOptions` (required).
int createTempOptions(IPack* formatList, int addNewFormats, IPack* moduleOptions, CXString* setName, IPack** out);

#endif  // ASSET_FORMAT_PACKS_H
