// Configuration files by name (xmlConfigFiles.h).

#include "xmlConfigFiles.h"

#include <cstring>
#include <string>

#include "CXString.h"
#include "IDOMDocument.h"
#include "ofiFiles.h"
#include "ospAppFolders.h"
#include "uerErrors.h"
#include "xmlConfigFilesInternal.h"
#include "xmlRead.h"
#include "xmlWrite.h"

namespace {

// A name that stays inside its folder.
bool isPlainFileName(const char* name) { return !std::strchr(name, '/') && !std::strstr(name, ".."); }

int refuseName(const char* name) {
  CXString param(name);
  return uerNoErrorParam(kofiErrBadArgument, &param);
}

// "folder/name" in `path`, when the name is plain and the path fits the
// file layer's path buffers; else error 2001.
bool configPath(const char* folder, const char* name, std::string* path) {
  if (!isPlainFileName(name)) return refuseName(name);
  const size_t needed = std::strlen(folder) + 1 + std::strlen(name) + 1;
  if (needed >= size_t(kofiPathBufferSize)) return refuseName(name);
  *path = std::string(folder) + "/" + name;
  return true;
}

int readConfigFile(const char* folder, const char* name, IDOMDocument** out) {
  std::string path;
  return configPath(folder, name, &path) && xmlReadFile(path.c_str(), out);
}

}  // namespace

int xmlReadConfigFileIn(const char* userFolder, const char* folder, const char* name, int userFirst,
                        IDOMDocument** out) {
  *out = nullptr;
  if (!isPlainFileName(name)) return refuseName(name);
  if (userFirst) {
    CuerSilentScope silent;
    if (readConfigFile(userFolder, name, out)) return 1;
  }
  return readConfigFile(folder, name, out);
}

int xmlWriteConfigFileIn(const char* folder, IDOMNode* node, const char* name) {
  std::string path;
  return configPath(folder, name, &path) && xmlWriteFile(node, path.c_str());
}

int xmlReadConfigFile(const char* name, int userFirst, IDOMDocument** out) {
  return xmlReadConfigFileIn(ospGetUserConfDir(), ospGetConfDir(), name, userFirst, out);
}

int xmlWriteConfigFile(IDOMNode* node, int userFolder, const char* name) {
  return xmlWriteConfigFileIn(userFolder ? ospGetUserConfDir() : ospGetConfDir(), node, name);
}
