// The database selector's placeholder dialogs (DBSelectorDialogs.h).

#include "database/DBSelectorDialogs.h"

int CDBSelectorDialog::DoModal() { return kDBSelectorDialogCancelled; }

int CDBSelectorDialog::getPath(CXString* path) const {
  *path = CXString();
  return 0;
}

int CDBSelectorDialog::getFileSpec(osFileSpec* file) const {
  *file = osFileSpec();
  return 0;
}
