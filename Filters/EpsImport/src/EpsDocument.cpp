// What the EPS filter (EpsImport.h) reads of a PostScript file as a
// document beside its pictures: the header's own values, whether the file
// ends as the conventions require, and the first page drawn by
// Ghostscript (GhostscriptPage.h) for a file without a picture of its own.

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "AssetInformationText.h"
#include "DscDate.h"
#include "EpsImport.h"
#include "FieldIdentifiers.h"
#include "FilterAssetFile.h"
#include "GhostscriptPage.h"
#include "IAssetInformation.h"
#include "IPixmap.h"
#include "LibraryMessageLog.h"
#include "ModuleIdentity.h"
#include "flt_PostScript.h"

namespace {

// The read problems.
constexpr unsigned kCutShortString = 1100;
constexpr unsigned kGhostscriptFailedString = 1101;
constexpr unsigned kGhostscriptTimeString = 1102;
constexpr unsigned kGhostscriptSizeString = 1103;
constexpr unsigned kGhostscriptPictureString = 1104;

constexpr char kEpsImportLog[] = "EpsImport.log";
// The end of a document that keeps the conventions lies in its last bytes.
constexpr u64 kEndWindow = 1024;
constexpr char kEndLine[] = "%%EOF";
// The lines of Ghostscript's messages logged for one file.
constexpr unsigned kLoggedLines = 20;
constexpr double kPointsPerInch = 72.0;

CXString problemText(unsigned id, const CXString& value) {
  CXString format, text;
  format.loadRsrc(getModuleRsrcFile(), id, getModuleDefaultLanguage());
  return text.Format(format, value) < 0 ? format : text;
}

CXString textOf(const u8* pascal) {
  CXString text;
  text.setChars(reinterpret_cast<const char*>(pascal + 1), pascal[0], "MacRoman");
  return text;
}

void logMessages(IAssetAccess* asset, const std::string& messages) {
  std::istringstream lines(messages);
  unsigned logged = 0;
  const CXString subject = libraryMessageSubject(asset);
  for (std::string line; logged < kLoggedLines && std::getline(lines, line); ++logged) {
    if (line.find_first_not_of(" \t\r") != std::string::npos)
      logLibraryMessage(kEpsImportLog, subject, "ghostscript: " + line);
  }
}

}  // namespace

void CEpsImport::transferDocumentValues(const epsInfoRec& record, IAssetInformation* info) {
  setFieldString(info, g_fidTitle, textOf(record.title));
  // %%For names whom the document was made for; the writers of PDF from
  // PostScript make it the document's author.
  setFieldString(info, g_fidAuthor, textOf(record.forWhom));
  u32 created = 0;
  const std::string date(reinterpret_cast<const char*>(record.creationDate + 1), record.creationDate[0]);
  if (dscDateSeconds(date, &created)) info->setFieldDateValue(g_fidDocumentCreationDate, created);
  if (record.pageCount >= 0) info->setFieldIntegerValue(g_fidNumberOfPages, record.pageCount);
}

void CEpsImport::checkEnding(CPSData* reader, IAssetInformation* info) {
  u64 end = 0;
  if (!reader->getPostScriptEnd(&end)) return;
  const u64 window = std::min(end, kEndWindow);
  std::string tail(size_t(window), '\0');
  if (!reader->setPos(end - window) || !reader->read(reinterpret_cast<u8*>(tail.data()), window)) return;
  if (tail.find(kEndLine) != std::string::npos) return;
  reportReadProblem(info, problemText(kCutShortString, CXString(static_cast<unsigned long long>(end))));
}

int CEpsImport::drawWithGhostscript(IAssetAccess* asset, unsigned formatIndex, const CEPSInformation& information,
                                    unsigned width, unsigned height, IPixmap** out, IAssetInformation* info) {
  *out = nullptr;
  const CFilterAssetFile file(*this, asset, true);
  if (!file.ok()) return 0;
  tGhostscriptPage page;
  page.path = file.path().getUTF8String();
  page.encapsulated = formatIndex != kepsFormatPostScript;
  page.width = information.width * kPointsPerInch;
  page.height = information.height * kPointsPerInch;
  const tGhostscriptResult drawn = ghostscriptFirstPage(page, width, height, out);
  logMessages(asset, drawn.messages);
  if (info) {
    const CXString complaint(drawn.complaint.c_str());
    switch (drawn.outcome) {
      case tGhostscriptResult::kFailed:
        reportReadProblem(info, problemText(kGhostscriptFailedString, complaint));
        break;
      case tGhostscriptResult::kTimedOut:
        reportReadProblem(info, problemText(kGhostscriptTimeString, CXString(int(kGhostscriptSeconds))));
        break;
      case tGhostscriptResult::kTooLarge:
        reportReadProblem(info, problemText(kGhostscriptSizeString, complaint));
        break;
      case tGhostscriptResult::kUnreadable:
        reportReadProblem(info, problemText(kGhostscriptPictureString, complaint));
        break;
      default:
        break;
    }
  }
  return *out != nullptr;
}
