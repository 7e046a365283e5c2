// The disconnect warning's main-thread action (ShowDisconnectThreadAction.h).

#include "remotecatalogs/ShowDisconnectThreadAction.h"

#include <string>

#include "IPack.h"
#include "ModuleIdentity.h"
#include "common/VelmoraComponentsErrors.h"
#include "dlgDialogs.h"
#include "serverroot/DBManagerServer.h"
#include "uerErrors.h"

namespace {

// The dialog kind of a notice with one button.
constexpr int kNoticeDialog = 1;
constexpr unsigned kWarningFormatResource = 500;
constexpr unsigned kWarningTitleResource = 501;
constexpr size_t kMaxWarningBytes = 256;

// `text` cut to `limit` bytes of UTF-8, never inside a character.
CXString cutToBytes(const CXString& text, size_t limit) {
  std::string bytes = text.getUTF8String();
  if (bytes.size() <= limit) return text;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
  bytes.resize(end);
  return CXString(bytes.c_str());
}

}  // namespace

int gdbDisconnectWarning(const CXString& catalogName, IPack* notice, const CXString& format, CXString* text) {
  if (!notice) return uerNoError(kgdbErrInvalidArgument);
  CXString message, filled;
  int delay = 0;
  if (comFailed(notice->getString(kgdbCloseMessageKey, &message)) ||
      comFailed(notice->getLong(kgdbCloseDelayKey, &delay)) ||
      filled.Format(format, catalogName, delay / 60, message) < 0) {
    return 0;
  }
  *text = cutToBytes(filled, kMaxWarningBytes);
  return 1;
}

void gdbDisconnectWarningResources(CXString* format, CXString* title) {
  format->loadRsrc(getModuleRsrcFile(), kWarningFormatResource, getModuleDefaultLanguage());
  title->loadRsrc(getModuleRsrcFile(), kWarningTitleResource, getModuleDefaultLanguage());
}

CShowDisconnectThreadAction::CShowDisconnectThreadAction(const CXString& text, const CXString& title)
    : CThreadAction(0, 1), m_text(text), m_title(title) {}

int CShowDisconnectThreadAction::doActionSelf() {
  dlgShowDialog(kNoticeDialog, &m_text, 1, &m_title);
  return 1;
}
