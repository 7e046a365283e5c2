// The rows of an expandable tree view over the category collection's tree
// copy, the search by name and the tree order of ID sets
// (CCategoryItemCollection.h). Everything walks the copy depth first in
// sibling order; row 0 is the root and rows 1 on the categories, the
// sub-categories of a category only when its ID is in the expanded set.

#include "catalogs/CategoryTreeAccess.h"
#include "dkwCategoryTree.h"
#include "session/ClassLibraryErrors.h"
#include "uisString.h"

namespace {

constexpr int32 kRootID = 0;
constexpr int32 kWholeTreeStart = -1;

// Walks the descendants of `start` with `visit(id, flags, name, descend)`,
// which returns false to stop. A stop is no failure; an unknown start is.
template <class Visit>
int walkCategories(unsigned char** tree, int32 start, Visit visit) {
  struct Context {
    Visit* visit;
    bool stopped;
  } context = {&visit, false};
  const int walked = dkwTraverse2(
      tree, start,
      [](int32 id, u32 flags, const uisString255* name, void* refCon, int* descend) {
        auto* const walk = static_cast<Context*>(refCon);
        walk->stopped = !(*walk->visit)(id, flags, name, descend);
        return walk->stopped ? 0 : 1;
      },
      &context);
  return walked || context.stopped;
}

// Keeps the walk out of collapsed categories.
void descendIfExpanded(const CStdSet<int>& expanded, int32 id, int* descend) {
  if (!expanded.contains(id)) *descend = 0;
}

bool nameMatches(tQueryFindOperation op, const CXString& name, const CXString& pattern) {
  switch (op) {
    case kQueryFindBeginsWith:
      return name.startsWith(pattern, kStringCompareExact);
    case kQueryFindContains:
      return name.indexOf(pattern) >= 0;
    case kQueryFindNotContains:
      return name.indexOf(pattern) < 0;
    case kQueryFindEqual:
      return name == pattern;
    case kQueryFindNotEqual:
      return name != pattern;
    default:
      return false;
  }
}

}  // namespace

int CCategoryItemCollection::countCategoryTreeItems(const CStdSet<int>& expanded, unsigned* visibleRows,
                                                    unsigned* allRows) {
  return withTree([&](unsigned char** tree) {
    unsigned visible = 1;
    unsigned all = 1;
    if (visibleRows && expanded.contains(kRootID) &&
        !walkCategories(tree, kRootID, [&](int32 id, u32, const uisString255*, int* descend) {
          ++visible;
          descendIfExpanded(expanded, id, descend);
          return true;
        }))
      return 0;
    if (allRows && !walkCategories(tree, kRootID, [&](int32, u32, const uisString255*, int*) {
          ++all;
          return true;
        }))
      return 0;
    if (visibleRows) *visibleRows = visible;
    if (allRows) *allRows = all;
    return 1;
  });
}

int CCategoryItemCollection::getCategoryTreeItemIDs(unsigned startRow, unsigned count, const CStdSet<int>& expanded,
                                                    int skipReadOnly, CStdVector<int>* ids) {
  ids->clear();
  if (!ids->ensureCapacity(count)) return 0;
  if (count > 0 && startRow == 0) {
    if (!ids->add(kRootID)) return 0;
    startRow = 1;
    --count;
  }
  if (count == 0) return 1;
  return withTree([&](unsigned char** tree) {
    unsigned row = 0;
    bool failed = false;
    const int walked = walkCategories(tree, kRootID, [&](int32 id, u32 flags, const uisString255*, int* descend) {
      descendIfExpanded(expanded, id, descend);
      if (++row < startRow) return true;
      if (!(skipReadOnly && (flags & kdkwReadOnly)) && !ids->add(id)) failed = true;
      return !failed && --count > 0;
    });
    return walked && !failed;
  });
}

int CCategoryItemCollection::getCategoryTreeItemIndex(int id, const CStdSet<int>& expanded, unsigned* row) {
  if (id == kRootID) {
    *row = 0;
    return 1;
  }
  return withTree([&](unsigned char** tree) {
    unsigned visited = 0;
    bool found = false;
    if (!walkCategories(tree, kRootID, [&](int32 each, u32, const uisString255*, int* descend) {
          found = each == id;
          if (found) return false;
          ++visited;
          descendIfExpanded(expanded, each, descend);
          return true;
        }))
      return 0;
    if (!found) return uerNoError(kNotAllowed);
    *row = visited + 1;
    return 1;
  });
}

int CCategoryItemCollection::getCategoryTreeItemByIndex(unsigned row, const CStdSet<int>& expanded,
                                                        CCategoryItem** category) {
  if (row == 0) return getCategoryItemByID(kRootID, category);
  int32 found = -1;
  if (!withTree([&](unsigned char** tree) {
        unsigned position = 0;
        if (!walkCategories(tree, kRootID, [&](int32 id, u32, const uisString255*, int* descend) {
              if (position++ == row - 1) {
                found = id;
                return false;
              }
              descendIfExpanded(expanded, id, descend);
              return true;
            }))
          return 0;
        return found != -1 ? 1 : uerNoError(kNotAllowed);
      }))
    return 0;
  return getCategoryItemByID(found, category);
}

int CCategoryItemCollection::getCategoryTreeItemIDsByName(int startID, tQueryFindOperation op,
                                                          tStringComparisonMode mode, const CXString& pattern,
                                                          CStdVector<int>* ids) {
  ids->clear();
  const bool ignoreCase = mode == kStringCompareIgnoreCase;
  CXString wanted = pattern;
  if (ignoreCase) wanted.toUpper();
  return withTree([&](unsigned char** tree) {
    bool failed = false;
    const int walked = walkCategories(tree, startID == kWholeTreeStart ? kRootID : startID,
                                      [&](int32 id, u32, const uisString255* name, int*) {
                                        CXString text;
                                        text.setIsoString(name);
                                        if (ignoreCase) text.toUpper();
                                        failed = nameMatches(op, text, wanted) && !ids->add(id);
                                        return !failed;
                                      });
    return walked && !failed;
  });
}

int CCategoryItemCollection::sortCategoryIDsAccordingToCategoryTree(const CStdSet<int>& ids,
                                                                    CStdVector<int>* sorted) {
  sorted->clear();
  if (!sorted->ensureCapacity(ids.size())) return 0;
  if (ids.contains(kRootID) && !sorted->add(kRootID)) return 0;
  if (sorted->size() == ids.size()) return 1;
  return withTree([&](unsigned char** tree) {
    bool failed = false;
    const int walked = walkCategories(tree, kRootID, [&](int32 id, u32, const uisString255*, int*) {
      if (ids.contains(id) && !sorted->add(id)) failed = true;
      return !failed && sorted->size() < ids.size();
    });
    return walked && !failed;
  });
}
