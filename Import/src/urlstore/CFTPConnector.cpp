// The FTP connector (CFTPConnector.h) until its session pool is built:
// every operation fails rather than pretend the server answered.

#include "CFTPConnector.h"

int CFTPConnector::open(PtrReference<CFileInfo>&) { return 0; }
int CFTPConnector::existsURL(PtrReference<CFileInfo>&) { return 0; }
int CFTPConnector::downloadFile(PtrReference<CFileInfo>&, IDataStream*) { return 0; }
int CFTPConnector::uploadFile(IDataStream*, PtrReference<CFileInfo>&, int) { return 0; }
int CFTPConnector::deleteFile(PtrReference<CURL>&) { return 0; }
int CFTPConnector::authenticateURLAssetRef(PtrReference<CFileInfo>&, PtrReference<CAuthInfo>&) { return 0; }
int CFTPConnector::cacheAuthentication(const PtrReference<CAuthInfo>&) { return 0; }
int CFTPConnector::getFileType(PtrReference<CURL>&, tFileType*) { return 0; }
void CFTPConnector::exit() {}
