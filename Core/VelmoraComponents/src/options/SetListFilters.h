// The filters that set lists pass through on their way out of the options
// store and back in: the read filter (sets the caller may not see are
// dropped), the downgrade of permission templates for clients older than
// version 8, the writing of a list into the options tree at the places of
// the sets it already holds, and the synchronisation of a saved list with
// the stored one under the set permissions. A refused permission is no
// error here; each function returns 1, or 0 when a pack operation failed,
// with the error recorded.

#ifndef SET_LIST_FILTERS_H
#define SET_LIST_FILTERS_H

#include "CXString.h"
#include "FourCharCode.h"

class IPack;
class IUserContext;

// Removes from `list` (a set list of `setType`) every named set that
// `context` may not see; sets without 'SNam' stay, the others keep their
// order.
int applyReadPermissionsSetList(IUserContext* context, u32 setType, IPack* list);
// The same for every permission-controlled list of the bundle `setsPack`.
int applyReadPermissions(IUserContext* context, IPack* setsPack);

// The older form of one permission template: one permission pack for the
// record and category tables together, with the template's 'SNam' and
// 'IDEF' (both must be readable). A template already in that form passes
// through the conversion of its own permissions.
int makePermissionTemplateCompatibleToClient(IPack* permissionTemplate, IPack** out);
// For a client before version 8 and a 'PeTL' list: every template replaced
// at its place by its older form, *changed 1. Anything else: unchanged,
// *changed 0.
int makeSetListOfTypeCompatibleToClient(IUserContext* context, u32 setType, IPack* list, int* changed);
// The same for the 'PeTL' list of the bundle `setsPack`.
int makeListOfAllSetTypesCompatibleToClient(IUserContext* context, IPack* setsPack, int* changed);

// Replaces in `tree` each set of `list` that is stored under `basePath` by
// its name; sets whose name is not stored there are not added.
int setOptionsPackSetList(IPack* tree, const CXString& basePath, IPack* list);
// Brings each named set of `savedList` into `storedList`: a new set is
// appended when the caller may create it (mask 4 shared, 0x20 own), a
// changed one replaces the stored one and moves to the end when the caller
// may modify it (mask 2 shared, 0x20 own). Refused sets keep the stored
// state; stored sets that the saved list lacks stay.
int synchronizeSetList(IUserContext* context, IPack* storedList, IPack* savedList, u32 setType, bool shared);

#endif  // SET_LIST_FILTERS_H
