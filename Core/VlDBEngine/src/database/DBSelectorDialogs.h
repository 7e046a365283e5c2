// The database selector's three dialogs: choosing where a backup goes,
// where a new catalog goes, and which catalog to open. This platform has no
// dialog to show, so each is a placeholder that answers as a dialog the
// user cancelled: a client built against the engine's headers that makes
// one finds the class and is told "cancelled". The selector itself never
// makes them; its browse operations fail without a dialog (DBSelector.h).

#ifndef VLDBENGINE_DATABASE_DB_SELECTOR_DIALOGS_H
#define VLDBENGINE_DATABASE_DB_SELECTOR_DIALOGS_H

#include "CXString.h"
#include "osFileSpec.h"

// What DoModal answers: the dialog ended without a choice.
inline constexpr int kDBSelectorDialogCancelled = 2;

// The behaviour the three share. The two numbers each is made with (the
// owning window and the dialog's options where a platform shows one) are
// not kept: nothing reads them without a dialog.
class CDBSelectorDialog {
 public:
  CDBSelectorDialog(const CDBSelectorDialog&) = delete;
  CDBSelectorDialog& operator=(const CDBSelectorDialog&) = delete;

  // kDBSelectorDialogCancelled, without showing anything.
  int DoModal();
  // The chosen path: always empty, and 0 (none was chosen).
  int getPath(CXString* path) const;
  int getFileSpec(osFileSpec* file) const;

 protected:
  CDBSelectorDialog() = default;
  ~CDBSelectorDialog() = default;
};

// Where a backup of a catalog goes; `path` is the proposed place, which a
// cancelled dialog does not give back.
class CDBSelectorBackupDlg : public CDBSelectorDialog {
 public:
  CDBSelectorBackupDlg(int owner, int options, const CXString& path) {}
};

// Where a new catalog goes; `path` as for the backup dialog.
class CDBSelectorNewDlg : public CDBSelectorDialog {
 public:
  CDBSelectorNewDlg(int owner, int options, const CXString& path) {}
};

// Which catalog to open.
class CDBSelectorOpenBrwsDlg : public CDBSelectorDialog {
 public:
  CDBSelectorOpenBrwsDlg(int owner, int options) {}
};

#endif  // VLDBENGINE_DATABASE_DB_SELECTOR_DIALOGS_H
