// The copy of a record pack that goes to a catalog's mirror: its texts
// lose the code units that mirrors cannot store. The caller's pack stays as
// it is, since the same record also goes back to the caller, to the table's
// listeners and to the triggers.

#ifndef MIRROR_TEXT_FILTER_H
#define MIRROR_TEXT_FILTER_H

#include "IPack.h"

// 1 when the code unit lies in a range that a mirror cannot store (0x0800
// to 0x08FF, 0x1B00 to 0x1CFF, 0xA500 to 0xABFF, 0xD800 to 0xF8FF:
// surrogates and the private use area included).
int mirrorRefusesUnit(unsigned short unit);

// A copy of the record pack (*copy, with a reference) in which every such
// unit of every text item ('UChr') is "?"; other items are copied as they
// are.
int copyRecordPackForMirror(IPack* pack, IPack** copy);

#endif  // MIRROR_TEXT_FILTER_H
