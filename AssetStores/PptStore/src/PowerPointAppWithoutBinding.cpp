// The application operations of CPowerPoint (PowerPointApp.h) without a
// binding to a presentation application, as the Office Open XML store
// compiles the wrapper in: none is found, started or called. Each operation holds g_lock where a binding would, so
// that the callers' locking stays what it will be with one, and answers
// the failure its callers are written for: flags 0, result codes
// 0x80000008, outputs untouched. QuitApp succeeds, since there is nothing
// to let go, and SaveAs answers 1 once it holds the lock, since it has no
// caller to mislead.

#include "CCthLockGuard.h"
#include "PowerPointApp.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// `unbound` once g_lock was held, else 0.
int unboundFlag(int unbound) {
  CCthLockGuard<CCthRecursiveLock> guard(g_lock);
  return guard.locked() ? unbound : 0;
}

tResultCode unboundCode() {
  CCthLockGuard<CCthRecursiveLock> guard(g_lock);
  return kcomFailure;
}

}  // namespace

int CPowerPoint::StartApp() { return unboundFlag(0); }

int CPowerPoint::QuitApp() { return unboundFlag(1); }

int CPowerPoint::IsRunning() { return 0; }

int CPowerPoint::GetVersion(CXString*) { return unboundFlag(0); }

int CPowerPoint::GetVersion(double* version) {
  CCthLockGuard<CCthRecursiveLock> guard(g_lock);
  CXString text;
  if (!guard.locked() || !version || !GetVersion(&text)) return 0;
  return text.stringToFloat(version);
}

int CPowerPoint::GetVersion() {
  CCthLockGuard<CCthRecursiveLock> guard(g_lock);
  return -1;
}

int CPowerPoint::Open(const unsigned short*, int) { return unboundFlag(0); }

int CPowerPoint::Save() { return unboundFlag(0); }

int CPowerPoint::SaveAs(const CXString&, tPPSaveAsFormat, int) { return unboundFlag(1); }

int CPowerPoint::Close() { return unboundFlag(0); }

int CPowerPoint::GetSlideCount(long*) { return unboundFlag(0); }

int CPowerPoint::GetSlideIDs(CListOf<CSlide>*) { return unboundFlag(0); }

int CPowerPoint::DeleteSlide(long) { return unboundFlag(0); }

int CPowerPoint::CheckSlide(const unsigned short*, long, long*) { return unboundFlag(0); }

int CPowerPoint::ShowSlide(const unsigned short*, long) { return unboundFlag(0); }

tResultCode CPowerPoint::GetSlideTextInfo(int, CXString*, CXString*) { return unboundCode(); }

tResultCode CPowerPoint::GetJPEG(const unsigned short*, long) { return unboundCode(); }

tResultCode CPowerPoint::GetSize(int, double*, double*) { return unboundCode(); }

tResultCode CPowerPoint::GetFontNames(int, CXString*) { return unboundCode(); }

tResultCode CPowerPoint::GetLinks(int, CXString*) { return unboundCode(); }

int CPowerPoint::CreateSlideAsFile(const unsigned short*, long, const unsigned short*) { return unboundFlag(0); }

int CPowerPoint::AddImageSlide(const unsigned short*, const unsigned short*, int, int, int, u8, u8, float, float, float,
                               float, int) {
  return unboundFlag(0);
}

tResultCode CPowerPoint::AddObjectSlide(long, const unsigned short*, const unsigned short*) { return unboundCode(); }

int CPowerPoint::NewEmptyPresentation(const unsigned short*) { return unboundFlag(0); }

int CPowerPoint::ConvertPresentation(const CXString&, const CXString&, tPPSaveAsFormat) { return 0; }

int CPowerPoint::CopySlide(long, const unsigned short* sourcePath, const unsigned short* targetPath, const CXString&,
                           int, int retainDesign, const CXString&, CSlide*) {
  // Copying a file into itself would have the application read what it is
  // rewriting.
  if (sourcePath && targetPath && uStringsAreEqual(sourcePath, targetPath)) {
    return uerNoError(kPowerPointSameFileError);
  }
  // A binding keeps the source design only for versions that can.
  if (retainDesign) GetVersion();
  return unboundFlag(0);
}
