// What a client may change of the records of a catalog's "Categories"
// table through a table server (TableServer.h). The category tree lives
// beside those records, and the category operations (the collections'
// category messages, IDBCategories.h) change both together after their
// checks: a unique name, a parent that may take children, no cycle, the
// right on the parent. A category record made, deleted, renamed, moved or
// given another kind as a plain record would skip those checks and part
// the tree from its records, so a table server refuses them
// (kgdbErrCategoryTreeField) before anything is changed or asked of the
// server plug-ins. The other fields of a category change as any record's
// do, with the engine's checks of the rights.

#ifndef CATEGORY_RECORD_RULE_H
#define CATEGORY_RECORD_RULE_H

class CXString;
class IFieldProperties;
class IRecord;
class ITable;

// Whether `table` is the name of the categories table.
int gdbIsCategoryTable(const CXString& table);
// The refusal of a category record's add or delete through the table:
// returns 0 with kgdbErrCategoryTreeField.
int gdbRefuseCategoryRecord();
// `changes` of the stored category `id`: refused when they set or remove a
// field of the tree (name, parent, kind or the kind's data) other than it
// is stored; 1 when they leave those fields as they are.
int gdbCheckCategoryUpdate(ITable* table, IFieldProperties* fields, int id, IRecord* changes);
// `changes` for every category a query finds: refused when they set or
// remove any field of the tree.
int gdbCheckCategoriesUpdate(IFieldProperties* fields, IRecord* changes);

#endif  // CATEGORY_RECORD_RULE_H
