// The local Samba shares of CFileSharingInfo (CFileSharingInfo.h), in
// Debian's layout: the share sections of the Samba configuration and the
// per-share files of its usershare folder.

#include <strings.h>

#include <cstring>
#include <string>

#include "CFileSharingInfo.h"
#include "fsiConfigText.h"
#include "ofiFiles.h"
#include "platform/osFileSharingPlatform.h"

namespace {

// Sections that are no disk share of their name: the global settings, the
// users' homes and the printers.
bool isShareSection(const std::string& name) {
  for (const char* special : {"global", "homes", "printers"}) {
    if (strcasecmp(name.c_str(), special) == 0) return false;
  }
  return !name.empty();
}

// Puts the "path" of every share section that names an existing folder.
void readShareSections(std::string* text, CStdMap<std::string, std::string>* shares) {
  std::string share;
  fsiForEachLine(text, [&](char* line) {
    const size_t length = strlen(line);
    if (line[0] == '[' && line[length - 1] == ']') {
      share.assign(line + 1, length - 2);
      if (!isShareSection(share)) share.clear();
      return;
    }
    char* equals = strchr(line, '=');
    if (share.empty() || !equals) return;
    *equals = 0;
    char* value = equals + 1;
    trimString(line);
    trimString(value);
    if (strcasecmp(line, "path") == 0 && fsiIsFolder(value)) shares->put(share, value);
  });
}

// Puts the "path=" folder of every share file of the usershare folder.
void readUsershares(const std::string& folder, CStdMap<std::string, std::string>* shares) {
  tOfiParser parser;
  if (!ofiOpenParser(CXString(folder.c_str()), &parser)) return;
  CXString name;
  int found = 0;
  while (ofiGetNextParserEntry(&parser, &name, &found) && found) {
    const char* share = name.getCharBuf();
    char value[kofiPathBufferSize];
    if (!share || share[0] == '.' || !readValueFromFile((folder + "/" + share).c_str(), "path=", value, sizeof value)) {
      continue;
    }
    trimString(value);
    if (fsiIsFolder(value)) shares->put(share, value);
  }
  ofiCloseParser(&parser);
}

}  // namespace

int CFileSharingInfo::readLocalSmbShares_locked() {
  const std::string& config = osFileSharingPlatform().sambaConfigPath;
  u32 configTime = 0;
  if (!fsiModificationTime(config, &configTime)) return 0;
  if (configTime != m_smbConfigTime) {
    char folder[kofiPathBufferSize] = {};
    if (readValueFromFile(config.c_str(), "usershare path =", folder, sizeof folder)) trimString(folder);
    m_usershareFolder = folder;
  }
  u32 usershareTime = 0;
  const bool usershares = !m_usershareFolder.empty() && fsiIsFolder(m_usershareFolder) &&
                          fsiModificationTime(m_usershareFolder, &usershareTime);
  if (configTime == m_smbConfigTime && usershareTime == m_usershareTime) return 1;

  std::string text;
  if (!fsiReadFile(config, &text)) return 0;
  m_smbShares.clear();
  readShareSections(&text, &m_smbShares);
  if (usershares) readUsershares(m_usershareFolder, &m_smbShares);
  m_smbConfigTime = configTime;
  m_usershareTime = usershareTime;
  return 1;
}
