// CPermissions: the permission set of one item (a record or a category) or
// of one table of a catalog, held as a permissions pack. The class library,
// the catalog engine and the server components share it.
//
// The permissions pack is a record pack:
//   'Name'  name table: key = name ID (unsigned 32-bit), value a 'UChr'
//           text: a permission name with the prefix "P:", or an assignee's
//           unique ID ("U:{guid}:login" for a user, "R:{guid}:role" for a
//           role). Permissions and assignees share the table.
//   'Perm'  assignments: key = a permission's name ID, value 'Long' holding
//           the name IDs of the assignees that have it
//   '-Per'  removals, shaped as 'Perm'; carried by templates and merged like
//           assignments, but no holder test looks at them
//   'CNam', 'CPer'  the names and assignments new child categories receive
//   'UseC'  'Long': non-zero when new child categories take 'CNam'/'CPer'
//   'TbSp'  list of table-specific sets: records with 'TNam' (table name),
//           'DNam' (its display name) and the keys above
//
// A permission name is the same with or without "P:" (an exact,
// case-sensitive test of the first two units). A new name ID is one more
// than the largest key of the name table, 0 in an empty one; a table whose
// largest key is 0xFFFFFFFF takes no new name (error 1003). Names are
// compared unit by unit, the first match wins; a name longer than 512 bytes
// counts as missing.
//
// Operations return 1 on success and 0 on failure; a "holds" answer is 1
// only when the question could be answered and the answer is yes. A set
// works on its own copy of the pack: nothing it does reaches the pack it
// was initialised from. No lock: one thread uses a set at a time.

#ifndef C_PERMISSIONS_H
#define C_PERMISSIONS_H

#include "CInterfacePtr.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CXString.h"
#include "IPack.h"

class CUserContext;
class IUserContext;

// The unique ID that stands in permission templates for the user who
// applies the template.
inline constexpr char kCurrentUserPlaceholderID[] =
    "U:{a6d9de9d-afbb-4790-bce6-fb31517dff94}:{e0e895ce-bde7-4ce2-9fd3-1ad349358623}";

class CPermissions {
 public:
  CPermissions();
  virtual ~CPermissions();

  // Takes a private copy of `pack` (none: the set becomes empty). A
  // change-tracking pack is copied from its bytes, so that no node is
  // shared. With a table name, the first 'TbSp' entry of that name (without
  // 'TNam' and 'DNam') becomes the set; without a match, the catalog-wide
  // permissions (the copy without 'TbSp').
  int initialize(const CXString& tableName, IPack* pack);
  // 1 when the set has a pack.
  int prepare();
  // The pack without an added reference; null for an empty set.
  IPack* peekIPermissionsPack();
  // The pack with an added reference; 0 (no error) for an empty set.
  int getPack(IPack** out);

  // Whether the user or role of `uniqueID` is assigned `permission`.
  int hasPermission(const CXString& uniqueID, const CXString& permission);
  // Whether the user or any of the user's roles is assigned `permission`.
  int hasPermission(IUserContext* user, const CXString& permission);
  // The same for the user of the calling thread's session.
  int currentUserHasPermission(const CXString& permission);
  // The unique IDs assigned `permission` (emptied first).
  int getPermissionUsersAndRoles(const CXString& permission, CStdSet<CXString>* holders);

  // Records an assignment (`key` 'Perm') or a removal ('-Per'); a set
  // without a pack gets one. Recording an entry twice keeps one.
  int addAssignmentRemovement(const CXString& uniqueID, unsigned key, const CXString& permission);
  // Records the template's assignments and removals into this set, which
  // must have a pack (0 without one, no error).
  int mergeTemplates(const CPermissions& templateSet);

  // The names and assignments a new child category starts with (the 'CNam'
  // and 'CPer' pair when 'UseC' is set), as 'Name' and 'Perm' of a new pack;
  // `hasPermissions` 0 and no pack when the set has none.
  int getInitialChildCategoryPermissions(int* hasPermissions, IPack** out);
  // A copy of the pack in which the placeholder names the user instead;
  // when the user also had a name item of his own, it is dropped and every
  // ID list names the placeholder's ID once, sorted ascending.
  int replaceCurrentUserPlaceholder(CUserContext* user, IPack** out);
  int replaceCurrentUserPlaceholder(const CXString& userUniqueID, IPack** out);
  // A copy of the pack without removals (a new empty pack for an empty
  // set). Applying onto existing permissions is not supported: given any,
  // 0 without an error and no pack.
  int applyTemplateToPermissions(CPermissions* existing, IPack** out);

  // Each works on 'Name'/'Perm' and then on 'CNam'/'CPer'; `changed` (may
  // be null) is 1 when either pair changed. Names are looked up in the set
  // as it was before the call.
  // Renames permissions; their IDs and assignees stay.
  int replacePermissionStrings(const CStdMap<CXString, CXString>& oldToNew, int* changed = nullptr);
  // Adds permissions holding a copy of the assignees of existing assigned
  // ones; removals are not copied.
  int addPermissionStrings(const CStdMap<CXString, CXString>& existingToAdded, int* changed = nullptr);
  // Removes permissions with their assignments; removal lists keep theirs.
  int removePermissionStrings(const CStdSet<CXString>& names, int* changed = nullptr);
  // Moves catalog-wide assignments and removals into the table-specific
  // sets of the records table and the categories table, by the old-catalog
  // permission-name tables. This set's records are emptied only when
  // everything succeeded and something moved.
  int migrateToTableSpecificPermissions(CPermissions* records, CPermissions* categories, int* migrated = nullptr);

 private:
  // The permission's ID in 'Name', when the set has a pack and the name.
  int findPermission(const CXString& permission, int* found, unsigned* id);
  // Whether `uniqueID` is present in 'Name' and assigned `permissionID`.
  int isAssigned(const CXString& uniqueID, unsigned permissionID);

  CInterfacePtr<IPack> m_pack;
};

// Called by enumerateAssignments with each (assignee, permission) pair;
// its result is not consulted.
typedef int (*tAssignmentProc)(const CXString& assignee, const CXString& permission, void* context);

// The functions of permissions packs that the operations above build on.
// The ID of the first item of the name table at `nameKey` whose text is
// `name`; not found is an answer (found 0), not an error.
int findIdByName(IPack* pack, unsigned nameKey, const CXString& name, int* found, unsigned* id);
// Gives `text` a new ID in the name table `names`: one more than its
// largest ID, 0 in an empty table (error 1003 when there is no room).
int addNameToTable(IPack* names, const CXString& text, unsigned* id);
// Whether the 'Perm' list of `permissionID` holds `assigneeID`.
int hasPermission(IPack* pack, unsigned assigneeID, unsigned permissionID);
// In every ID list of the assignment record that holds `oldID`: `oldID`
// removed when `newID` is there too, else replaced by `newID`; such a list
// is written back sorted ascending and sets `changed`.
int mergePermissionIDLists(IPack* assignments, unsigned newID, unsigned oldID, int* changed);
// Calls `callback` with (assignee, permission) for every ID of every item
// of the record at `key` ('Perm' or '-Per'), in record order, the texts
// read from 'Name'; items without a permission name are skipped.
int enumerateAssignments(IPack* pack, unsigned key, tAssignmentProc callback, void* context);
// Ascending order of 32-bit IDs, for qsort and bsearch.
int compareInt32(const void* first, const void* second);

#endif  // C_PERMISSIONS_H
