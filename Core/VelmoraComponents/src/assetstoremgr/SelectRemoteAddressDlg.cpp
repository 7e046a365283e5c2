// The server choice that offers none (SelectRemoteAddressDlg.h).

#include "assetstoremgr/SelectRemoteAddressDlg.h"

namespace {

// Ends each choice as cancelled with an empty address; selectRemoteModule compares the answer with
// 1 and therefore makes no texts.
constexpr int kDialogCancelled = 2;

}  // namespace

CSelectRemoteAddressDlg::CSelectRemoteAddressDlg(osFileSpec*, IOptions*, IConnectionManager*, CXString*, CXString*) {}

int CSelectRemoteAddressDlg::DoModalDialog() { return kDialogCancelled; }

CXString CSelectRemoteAddressDlg::getSelectedAddress() const { return CXString(); }
