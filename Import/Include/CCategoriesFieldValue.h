// CCategoriesFieldValue: the category assignments of a record, the IDs of
// its categories. It comes with the items and field values; until then each
// operation declared here fails as not implemented (error 0x80000001).

#ifndef C_CATEGORIES_FIELD_VALUE_H
#define C_CATEGORIES_FIELD_VALUE_H

#include "CFieldValue.h"
#include "CStdArray.h"
#include "CStdSet.h"

class CAllCategoriesItemCollection;

class CCategoriesFieldValue : public CFieldValue {
 public:
  // The assignments `ids` over the catalog's categories.
  static int newObject(CAllCategoriesItemCollection* categories, const CStdArray<int>& ids,
                       CCategoriesFieldValue** out);
  // Whether both assign the same categories.
  int isEqualCoreValue(CCategoriesFieldValue* other, int* equal);
  int hasValue(int* has) override;
  int clearValue() override;
  using CFieldValue::getDisplayString;
  int getDisplayString(CLocaleDescriptor* locale, CXString* out) override;
  int setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) override;
  int getIDs(CStdSet<int>* ids);
  int addID(int id);

 protected:
  CCategoriesFieldValue();
};

#endif  // C_CATEGORIES_FIELD_VALUE_H
