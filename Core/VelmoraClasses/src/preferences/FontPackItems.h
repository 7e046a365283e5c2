// One item of the font pack ('UNXF') of a preference pack: its name
// ('FNam') or one of its numbers ('FSiz', 'FSty', 'FCol'). Each fails,
// recording nothing, when the font pack or the item is missing or cannot
// be read.

#ifndef FONT_PACK_ITEMS_H
#define FONT_PACK_ITEMS_H

#include "CPrefsFieldDef.h"
#include "FourCharCode.h"

inline int getFontNameFromPack(IPack* pack, CXString* name) {
  CInterfacePtr<IPack> font;
  return getFontPackFromPack(pack, &font) && CBasePrefs::getStringItem(font, "FNam"_4cc, name);
}

inline int getFontNumberFromPack(IPack* pack, unsigned key, unsigned* value) {
  CInterfacePtr<IPack> font;
  int stored = 0;
  if (!getFontPackFromPack(pack, &font) || !CBasePrefs::getLongItem(font, key, &stored)) return 0;
  *value = unsigned(stored);
  return 1;
}

#endif  // FONT_PACK_ITEMS_H
