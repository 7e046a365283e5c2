// The application folder and the folders inside it. The application folder
// (root) is the parent of the folder that holds the running executable
// (ofiGetAppPath). A server process (product information) uses
// "conf-server" and "var-server" when they exist.
//
// The functions that return `const char*` compute their folder once per
// process, on the first call, and answer the same buffer ever after: a
// folder created later is not noticed. The paths are UTF-8, resolved when
// the folder exists and as composed otherwise. None of them fails.

#ifndef OSP_APP_FOLDERS_H
#define OSP_APP_FOLDERS_H

class CXString;

extern "C" {

// The root.
const char* getAppFolderPath();
// root/conf-server in a server where it exists, else root/conf.
const char* ospGetConfDir();
// The same folder as ospGetConfDir.
const char* ospGetUserConfDir();
// "registry" in root/var-server in a server where it exists, else in
// root/var (created, mode 0700, when missing).
const char* ospGetRegistryPath();
// root/var, created (mode 0700) when missing.
const char* ospGetAppDataDir();
// root/var/logs, also in a server; made (with root/var) before its first
// use, mode 0700, and closed to others when it is this user's and open to
// them, so that nobody else may put a file or a link where a log goes.
const char* ospGetLogsDir();
// root/catalogs when it exists, else root/Catalogs when it exists, else the
// root.
const char* ospGetCatalogsDir();
const char* ospGetEtcDir();  // root/etc
const char* ospGetLibDir();  // root/lib

// root/Assets and root/Updates, on every call. Return 1.
int ospGetAssetsDir(CXString* path);
int ospGetUpdateDir(CXString* path);
// "/tmp" when it is a folder (1); else 0 with `path` untouched. The first
// argument has no effect.
int ospGetTempDir(int unused, CXString* path);

}  // extern "C"

#endif  // OSP_APP_FOLDERS_H
