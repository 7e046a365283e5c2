// The SCORM records (ScormInfo.h) and the resolution of hrefs.

#include "ScormInfo.h"

#include <algorithm>

namespace {

// The folder of a path: the text before its last '/', when that '/' does
// not open the path; else nothing.
CXString folderOf(const CXString& path) {
  const int32 slash = path.lastIndexOf('/');
  return slash >= 1 ? path.substring(0, u32(slash)) : CXString();
}

// The text behind the last '.', when that '.' does not open the path.
bool extensionOf(const CXString& path, CXString* extension) {
  const int32 dot = path.lastIndexOf('.');
  if (dot < 1) return false;
  *extension = path.substring(u32(dot) + 1, path.length() - u32(dot) - 1);
  return true;
}

bool isOneOf(const CXString& text, std::initializer_list<const char*> words) {
  return std::any_of(words.begin(), words.end(), [&](const char* word) { return text == CXString(word); });
}

}  // namespace

CSCORMResource::CSCORMResource(const CXString& resourcePath, tSCORMType kind) : type(kind), path(resourcePath) {}

void CSCORMResource::addFile(const CXString& file) {
  if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
}

void CSCORMInfo::reset() { *this = CSCORMInfo(); }

CSCORMInfo& CSCORMInfo::operator=(const CSCORMResource& resource) {
  reset();
  type = resource.type;
  identifier = resource.identifier;
  path = resource.path;
  for (const CXString& file : resource.files) resources.emplace_back(file, scormTypeFile);
  return *this;
}

void CSCORMInfo::updateType() {
  CXString extension;
  if (!extensionOf(path, &extension)) return;
  if (isOneOf(extension, {"jpg", "jpeg", "png", "gif", "tif", "tiff"})) {
    type = scormTypeImage;
  } else if (isOneOf(extension, {"mpg", "mpeg", "avi", "mov", "swf", "flv"})) {
    type = scormTypeMedia;
  }
}

void appendPath(CXString* base, const CXString& relative) {
  CXString rest = relative;
  rest.replaceAllSubstrings(CXString("%20"), CXString(" "));
  if (!base) return;
  *base = folderOf(*base);
  const CXString up("../");
  while (rest.startsWith(up, kStringCompareExact) && !base->isEmpty()) {
    rest = rest.substring(up.length(), rest.length() - up.length());
    *base = folderOf(*base);
  }
  if (!base->isEmpty()) *base = *base + "/";
  *base = *base + rest;
}
