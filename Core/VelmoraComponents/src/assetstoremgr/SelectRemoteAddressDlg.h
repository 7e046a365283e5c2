// CSelectRemoteAddressDlg: the choice of the server of a remote module.
// This system shows no such dialog: it offers no choice and always ends
// as cancelled (2).

#ifndef ASSET_STORE_MGR_SELECT_REMOTE_ADDRESS_DLG_H
#define ASSET_STORE_MGR_SELECT_REMOTE_ADDRESS_DLG_H

#include "CXString.h"

class IConnectionManager;
class IOptions;
class osFileSpec;

class CSelectRemoteAddressDlg {
 public:
  // Keeps none of its arguments.
  CSelectRemoteAddressDlg(osFileSpec* resources, IOptions* options, IConnectionManager* connections,
                          CXString* second, CXString* third);
  CSelectRemoteAddressDlg(const CSelectRemoteAddressDlg&) = delete;
  CSelectRemoteAddressDlg& operator=(const CSelectRemoteAddressDlg&) = delete;

  // 1 when a server was chosen; always 2.
  int DoModalDialog();
  // The chosen address; always empty.
  CXString getSelectedAddress() const;
};

#endif  // ASSET_STORE_MGR_SELECT_REMOTE_ADDRESS_DLG_H
