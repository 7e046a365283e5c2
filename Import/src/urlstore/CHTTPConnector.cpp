// The HTTP connector (CHTTPConnector.h) until its session pool is built:
// every operation fails rather than pretend the server answered.

#include "CHTTPConnector.h"

int CHTTPConnector::open(PtrReference<CFileInfo>&) { return 0; }
int CHTTPConnector::existsURL(PtrReference<CFileInfo>&) { return 0; }
int CHTTPConnector::downloadFile(PtrReference<CFileInfo>&, IDataStream*) { return 0; }
int CHTTPConnector::uploadFile(IDataStream*, PtrReference<CFileInfo>&) { return 0; }
int CHTTPConnector::deleteFile(PtrReference<CURL>&) { return 0; }
int CHTTPConnector::authenticateURLAssetRef(PtrReference<CFileInfo>&, PtrReference<CAuthInfo>&) { return 0; }
int CHTTPConnector::lock(PtrReference<CFileInfo>&) { return 0; }
int CHTTPConnector::unlock(PtrReference<CFileInfo>&) { return 0; }
void CHTTPConnector::exit() {}
