// The application operations of CPowerPoint (PowerPointApp.h) over the
// platform's office service (COfficeService.h). The wrapper keeps the open
// presentation's path, its slide list as the file's own reader gives it
// (so that slide identifiers mean what the rest of the plug-in means by
// them), the slides deleted since the last save and, once asked, what the
// suite reads of each slide. The suite itself is stateless between calls:
// every request names its file, so an instance that is restarted between
// two calls loses nothing.
//
// Each operation takes g_lock, as callers expect (a failure to take it
// fails the operation), and holds it but for its call to the service.

#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "COfficeService.h"
#include "IDataStream.h"
#include "MSPowerPointReader.h"
#include "PowerPointApp.h"
#include "SSTEntryPoints.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using tGuard = CCthLockGuard<CCthRecursiveLock>;

// The fields the suite gives per slide in its description.
constexpr size_t kFactsPerSlide = 6;

std::string utf8Of(const unsigned short* path) { return path ? CXString(path).getUTF8String() : std::string(); }

bool isFile(const std::string& path) { return !path.empty() && access(path.c_str(), R_OK) == 0; }

// The extension the suite writes `format` as; empty for kPPSaveAsByExtension.
const char* extensionOf(tPPSaveAsFormat format) {
  switch (format) {
    case kPPSaveAsPresentation:
      return ".ppt";
    case kPPSaveAsShow:
      return ".pps";
    case kPPSaveAsOpenXML:
      return ".pptx";
    case kPPSaveAsOpenDocument:
      return ".odp";
    case kPPSaveAsPDF:
      return ".pdf";
    default:
      return "";
  }
}

bool knownFormat(tPPSaveAsFormat format) { return format == kPPSaveAsByExtension || *extensionOf(format); }

// The call runs with g_lock let go: the wrapper's state is its object's,
// which one caller uses at a time (a document serialises its own
// operations), and the service serialises each of its instances, so that
// catalogers on several threads use the instances side by side.
bool serve(tGuard& guard, const std::vector<std::string>& request, std::vector<std::string>* reply = nullptr) {
  guard.unlock();
  std::vector<std::string> ignored;
  return COfficeService::shared().call(request, reply ? reply : &ignored);
}

// The slide list of the presentation file at `path`, read by the plug-in's
// own reader.
bool slidesOfFile(const std::string& path, std::vector<CSlide>* slides) {
  osFileSpec location{CXString(path.c_str())};
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IStructStorage> storage;
  CMSPowerPointReader reader;
  CListOf<CSlide> list;
  if (createFileStreamInstance(&location, 0, 0, &stream) != kcomSuccess || !stream ||
      sstOpenStorage(stream, nullptr, 0, nullptr, 0, &storage) != kcomSuccess || !storage ||
      !reader.initialize(storage) || !reader.getSlideList(&list)) {
    return false;
  }
  slides->assign(list.elements, list.elements + list.count);
  return true;
}

std::string positionText(long position) { return std::to_string(position); }

CXString textOf(const std::string& utf8) { return CXString(utf8.c_str()); }

void appendLines(const CXString& lines, CXString* out) {
  if (lines.isEmpty()) return;
  if (!out->isEmpty()) out->append(CXString("\r"));
  out->append(lines);
}

}  // namespace

long CPowerPoint::positionOf(const std::vector<CSlide>& slides, long long id) {
  for (size_t i = 0; i < slides.size(); ++i) {
    if (slides[i].slideID == id) return long(i);
  }
  return -1;
}

std::vector<CSlide> CPowerPoint::keptSlides() const {
  std::vector<CSlide> kept;
  for (size_t i = 0; i < m_slides.size(); ++i) {
    if (!m_deleted[i]) kept.push_back(m_slides[i]);
  }
  return kept;
}

bool CPowerPoint::describe(tGuard& guard) {
  if (m_path.empty()) return false;
  if (!m_facts.empty() || m_slides.empty()) return !m_slides.empty();
  std::vector<std::string> reply;
  if (!serve(guard, {"describe", m_path}, &reply) || reply.empty()) return false;
  const size_t count = size_t(std::strtoul(reply[0].c_str(), nullptr, 10));
  // The suite and the file's reader must see the same slides, or the
  // identifiers would name other slides' facts.
  if (count != m_slides.size() || reply.size() != 1 + count * kFactsPerSlide) return false;
  for (size_t i = 0; i < count; ++i) {
    const std::string* fields = &reply[1 + i * kFactsPerSlide];
    tSlideFacts facts;
    facts.width = std::strtod(fields[0].c_str(), nullptr);
    facts.height = std::strtod(fields[1].c_str(), nullptr);
    facts.text = textOf(fields[2]);
    facts.notes = textOf(fields[3]);
    facts.fonts = textOf(fields[4]);
    facts.links = textOf(fields[5]);
    m_facts.push_back(facts);
  }
  return true;
}

bool CPowerPoint::writeKept(tGuard& guard, const std::string& target, tPPSaveAsFormat format) {
  std::vector<std::string> request = {"keep-slides", m_path, target, extensionOf(format)};
  for (size_t i = 0; i < m_slides.size(); ++i) {
    if (!m_deleted[i]) request.push_back(positionText(long(i)));
  }
  return serve(guard, request);
}

int CPowerPoint::StartApp() {
  tGuard guard(g_lock);
  if (!guard.locked()) return 0;
  // The service starts its suite on the first call that needs one: opening
  // a file and its slide list are read by the plug-in itself, and a compound
  // file of another kind, which the store tries as a presentation, then
  // costs no start.
  if (!m_started) m_started = COfficeService::shared().available();
  return m_started;
}

int CPowerPoint::QuitApp() {
  tGuard guard(g_lock);
  if (!guard.locked()) return 0;
  // The service's instances serve every wrapper; they end with the module.
  m_started = false;
  return 1;
}

int CPowerPoint::IsRunning() { return m_started; }

int CPowerPoint::GetVersion(CXString* version) {
  tGuard guard(g_lock);
  if (!guard.locked() || !version) return 0;
  const std::string text = COfficeService::shared().version();
  if (text.empty()) return 0;
  *version = textOf(text);
  return 1;
}

int CPowerPoint::GetVersion(double* version) {
  tGuard guard(g_lock);
  CXString text;
  if (!guard.locked() || !version || !GetVersion(&text)) return 0;
  // "7.4.7.2" reads as 7.4.
  const std::string utf8 = text.getUTF8String();
  char* end = nullptr;
  const double number = std::strtod(utf8.c_str(), &end);
  if (end == utf8.c_str()) return 0;
  *version = number;
  return 1;
}

int CPowerPoint::GetVersion() {
  double version = 0;
  return GetVersion(&version) ? int(version) : -1;
}

int CPowerPoint::Open(const unsigned short* path, int) {
  tGuard guard(g_lock);
  const std::string file = utf8Of(path);
  std::vector<CSlide> slides;
  if (!guard.locked() || !m_started || !isFile(file) || !slidesOfFile(file, &slides)) return 0;
  m_path = file;
  m_slides = slides;
  m_deleted.assign(slides.size(), false);
  m_facts.clear();
  return 1;
}

int CPowerPoint::Save() {
  tGuard guard(g_lock);
  if (!guard.locked() || m_path.empty()) return 0;
  if (keptSlides().size() == m_slides.size()) return 1;
  std::vector<CSlide> slides;
  if (!writeKept(guard, m_path, kPPSaveAsByExtension) || !slidesOfFile(m_path, &slides)) return 0;
  m_slides = slides;
  m_deleted.assign(slides.size(), false);
  m_facts.clear();
  return 1;
}

int CPowerPoint::SaveAs(const CXString& path, tPPSaveAsFormat format, int) {
  tGuard guard(g_lock);
  if (!guard.locked()) return 0;
  // Nothing open: nothing to write, and no caller to mislead.
  if (m_path.empty()) return 1;
  return knownFormat(format) && !path.isEmpty() && writeKept(guard, path.getUTF8String(), format);
}

int CPowerPoint::Close() {
  tGuard guard(g_lock);
  if (!guard.locked() || m_path.empty()) return 0;
  m_path.clear();
  m_slides.clear();
  m_deleted.clear();
  m_facts.clear();
  return 1;
}

int CPowerPoint::GetSlideCount(long* count) {
  tGuard guard(g_lock);
  if (!guard.locked() || m_path.empty() || !count) return 0;
  *count = long(keptSlides().size());
  return 1;
}

int CPowerPoint::GetSlideIDs(CListOf<CSlide>* slides) {
  tGuard guard(g_lock);
  if (!guard.locked() || m_path.empty() || !slides) return 0;
  CListOf<CSlide> list;
  for (const CSlide& slide : keptSlides()) {
    if (!list.append(slide)) return 0;
  }
  slides->removeAll();
  for (u32 i = 0; i < list.count; ++i) slides->append(list.elements[i]);
  return 1;
}

int CPowerPoint::DeleteSlide(long slide) {
  tGuard guard(g_lock);
  const long position = positionOf(m_slides, slide);
  if (!guard.locked() || m_path.empty() || position < 0 || m_deleted[size_t(position)]) return 0;
  m_deleted[size_t(position)] = true;
  return 1;
}

int CPowerPoint::CheckSlide(const unsigned short* path, long slide, long* result) {
  tGuard guard(g_lock);
  std::vector<CSlide> slides;
  if (!guard.locked() || !result || !slidesOfFile(utf8Of(path), &slides)) return 0;
  *result = positionOf(slides, slide) >= 0 ? 1 : 0;
  return 1;
}

// Headless: there is no window to show a slide in.
int CPowerPoint::ShowSlide(const unsigned short*, long) {
  tGuard guard(g_lock);
  return 0;
}

tResultCode CPowerPoint::GetSlideTextInfo(int slide, CXString* text, CXString* notes) {
  tGuard guard(g_lock);
  if (!guard.locked() || !text || !notes || !describe(guard)) return kcomFailure;
  CXString allText, allNotes;
  for (size_t i = 0; i < m_slides.size(); ++i) {
    if (slide != -1 && m_slides[i].slideID != slide) continue;
    appendLines(m_facts[i].text, &allText);
    appendLines(m_facts[i].notes, &allNotes);
    if (slide != -1) break;
  }
  if (slide != -1 && positionOf(m_slides, slide) < 0) return kcomFailure;
  *text = allText;
  *notes = allNotes;
  return kcomSuccess;
}

tResultCode CPowerPoint::GetJPEG(const unsigned short* path, long slide) {
  tGuard guard(g_lock);
  const std::string target = utf8Of(path);
  if (!guard.locked() || m_path.empty() || target.empty() || slide < 1 || size_t(slide) > m_slides.size()) {
    return kcomFailure;
  }
  return serve(guard, {"render-slide", m_path, positionText(slide - 1), target}) ? kcomSuccess : kcomFailure;
}

tResultCode CPowerPoint::GetSize(int slide, double* height, double* width) {
  tGuard guard(g_lock);
  if (!guard.locked() || !height || !width || !describe(guard)) return kcomFailure;
  const long position = slide == -1 ? 0 : positionOf(m_slides, slide);
  if (position < 0) return kcomFailure;
  *height = m_facts[size_t(position)].height;
  *width = m_facts[size_t(position)].width;
  return kcomSuccess;
}

tResultCode CPowerPoint::GetFontNames(int slide, CXString* names) {
  tGuard guard(g_lock);
  if (!guard.locked() || !names || !describe(guard) || (slide != -1 && positionOf(m_slides, slide) < 0)) {
    return kcomFailure;
  }
  std::vector<std::string> seen;
  for (size_t i = 0; i < m_slides.size(); ++i) {
    if (slide != -1 && m_slides[i].slideID != slide) continue;
    const std::string lines = m_facts[i].fonts.getUTF8String();
    for (size_t start = 0; start < lines.size();) {
      const size_t end = std::min(lines.find('\r', start), lines.size());
      const std::string name = lines.substr(start, end - start);
      if (!name.empty() && std::find(seen.begin(), seen.end(), name) == seen.end()) seen.push_back(name);
      start = end + 1;
    }
  }
  CXString all;
  for (const std::string& name : seen) appendLines(textOf(name), &all);
  *names = all;
  return kcomSuccess;
}

tResultCode CPowerPoint::GetLinks(int slide, CXString* links) {
  tGuard guard(g_lock);
  if (!guard.locked() || !links || !describe(guard) || (slide != -1 && positionOf(m_slides, slide) < 0)) {
    return kcomFailure;
  }
  CXString all;
  for (size_t i = 0; i < m_slides.size(); ++i) {
    if (slide == -1 || m_slides[i].slideID == slide) appendLines(m_facts[i].links, &all);
  }
  *links = all;
  return kcomSuccess;
}

int CPowerPoint::CreateSlideAsFile(const unsigned short* documentPath, long slide, const unsigned short* targetPath) {
  tGuard guard(g_lock);
  const std::string source = utf8Of(documentPath), target = utf8Of(targetPath);
  std::vector<CSlide> slides;
  if (!guard.locked() || target.empty() || !slidesOfFile(source, &slides)) return 0;
  const long position = positionOf(slides, slide);
  return position >= 0 && serve(guard, {"keep-slides", source, target, "", positionText(position)});
}

int CPowerPoint::AddImageSlide(const unsigned short* presentation, const unsigned short* picture, int insert,
                               int scaleDown, int scaleUp, u8 horizontal, u8 vertical, float left, float right,
                               float top, float bottom, int percent) {
  tGuard guard(g_lock);
  const std::string file = utf8Of(presentation), image = utf8Of(picture);
  if (!guard.locked() || !isFile(file) || !isFile(image)) return 0;
  auto flag = [](int value) { return std::string(value ? "1" : "0"); };
  auto number = [](double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return std::string(text);
  };
  return serve(guard, {"add-picture-slide", file, image, flag(insert), flag(scaleDown), flag(scaleUp),
                       std::to_string(horizontal), std::to_string(vertical), number(left), number(right), number(top),
                       number(bottom), flag(percent == 1)});
}

// Object slides have no counterpart in the suite's presentations.
tResultCode CPowerPoint::AddObjectSlide(long, const unsigned short*, const unsigned short*) {
  tGuard guard(g_lock);
  return kcomFailure;
}

int CPowerPoint::NewEmptyPresentation(const unsigned short* path) {
  tGuard guard(g_lock);
  const std::string target = utf8Of(path);
  return guard.locked() && !target.empty() && serve(guard, {"new-presentation", target});
}

int CPowerPoint::ConvertPresentation(const CXString& source, const CXString& target, tPPSaveAsFormat format) {
  const std::string from = source.getUTF8String(), to = target.getUTF8String();
  std::vector<std::string> reply;
  return knownFormat(format) && isFile(from) && !to.empty() &&
         COfficeService::shared().call({"convert", from, to, extensionOf(format)}, &reply);
}

int CPowerPoint::CopySlide(long slide, const unsigned short* sourcePath, const unsigned short* targetPath,
                           const CXString&, int, int retainDesign, const CXString&, CSlide* newSlide) {
  // Copying a file into itself would have the application read what it is
  // rewriting.
  if (sourcePath && targetPath && uStringsAreEqual(sourcePath, targetPath)) {
    return uerNoError(kPowerPointSameFileError);
  }
  if (retainDesign) GetVersion();
  tGuard guard(g_lock);
  const std::string source = utf8Of(sourcePath), target = utf8Of(targetPath);
  std::vector<CSlide> sourceSlides, targetSlides;
  if (!guard.locked() || !slidesOfFile(source, &sourceSlides) || !isFile(target)) return 0;
  const long position = slide == 0 ? -1 : positionOf(sourceSlides, slide);
  if (slide != 0 && position < 0) return 0;
  if (!serve(guard, {"copy-slides", source, positionText(position), target}) || !slidesOfFile(target, &targetSlides) ||
      targetSlides.empty()) {
    return 0;
  }
  if (newSlide) *newSlide = targetSlides.back();
  return 1;
}
