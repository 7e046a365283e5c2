// Finding sets in set lists by name, and merging one set list into another
// with a duplicate mode. A set is a record pack in a list pack; sets are
// named by 'SNam', module preferences ('MoPr') by 'UID ', and names compare
// exactly. The store's operations on whole sets and its merges of shared
// sets (OptionsMgr.h) build on these. Each function returns 1, or 0 with
// the error recorded.

#ifndef OPTION_SETS_H
#define OPTION_SETS_H

#include "CXString.h"
#include "FourCharCode.h"
#include "IOptionsMgrServer.h"

class IPack;

inline constexpr u32 kSetNameKey = "SNam"_4cc;
inline constexpr u32 kModulePreferenceKey = "UID "_4cc;
inline constexpr u32 kDefaultSetKey = "IDEF"_4cc;
inline constexpr u32 kExpiryDateKey = "ExpD"_4cc;

// A set name must hold more than blanks and tabs (error 6).
int checkSetNameIsNotEmpty(const CXString& name);

// The key that names the sets of `setType`.
u32 setNameKeyOf(u32 setType);

// The name of `set` under `key` into *name, *has 1; *has 0 when the set has
// no such item. An item that is not a string fails.
int readSetName(IPack* set, u32 key, int* has, CXString* name);

// The first entry of `list` whose `key` equals `name`: *found 1, its
// position into *index and a copy into *out (each may be null); entries
// without `key` are passed over. Not found is an answer, not a failure.
int findSetInList(IPack* list, u32 key, const CXString& name, int* found, IPack** out, unsigned* index);
// The same in the list of `setType` of the bundle `setsPack`; a bundle
// without that list holds no set.
int findSet(IPack* setsPack, u32 setType, const CXString& name, int* found, IPack** out);

// Merges the sets of `source` into `target` by their `matchKey` names: a new
// set is appended, a set whose name `target` holds is handled by `mode`.
// Of the incoming defaults only the first one is kept, and only when
// `target` has none, so that a list keeps at most one default. *changed
// tells whether `target` changed.
int mergeList(IPack* source, IPack* target, u32 matchKey, tHandleDuplicatesMode mode, int* changed);

#endif  // OPTION_SETS_H
