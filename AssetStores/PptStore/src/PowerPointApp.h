// CPowerPoint: the one interface through which the PowerPoint plug-in
// drives a presentation application to create, open, inspect, edit and
// save binary presentations, and the test whether an asset is a binary
// presentation, which needs no application.
//
// This system has no binding to a presentation application
// (PowerPointAppWithoutBinding.cpp): every application operation answers
// the failure its callers are written to survive, and the callers' failure
// paths are the ones that run. Each operation's comment gives the effect a
// binding would have to provide.
//
// Two result conventions: a flag (non-zero success, 0 failure, also when
// g_lock cannot be taken) and a result code (0 or positive success,
// 0x80000008 failure). Paths are NUL-terminated UTF-16 texts unless the
// argument is a CXString. Every application operation but IsRunning and
// ConvertPresentation holds g_lock for its whole run.

#ifndef PPT_STORE_POWER_POINT_APP_H
#define PPT_STORE_POWER_POINT_APP_H

#include "CCthRecursiveLock.h"
#include "CListOf.h"
#include "CSlide.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IUnknown.h"

// The target format of SaveAs and ConvertPresentation; its values belong
// to the application binding.
typedef int32 tPPSaveAsFormat;

// Serialises every call into the application across all wrapper objects
// and threads; recursive, so an operation may call another. Callers that
// hold a document's lock take it after that lock.
extern CCthRecursiveLock g_lock;

// The module error of CopySlide with the same source and target file.
constexpr int kPowerPointSameFileError = 26;

class CPowerPoint {
 public:
  CPowerPoint() = default;
  CPowerPoint(const CPowerPoint&) = delete;
  CPowerPoint& operator=(const CPowerPoint&) = delete;
  virtual ~CPowerPoint() = default;

  // 1 when the asset's data is a binary presentation: a compound file whose
  // root class is one of the presentation classes, or, with
  // `checkSignature` non-zero and a root class that is null or unreadable,
  // data of more than 8 bytes that starts with the compound-file signature
  // or 0x0BADDEED00000003. 0 otherwise, and when the data cannot be read.
  static int isPowerPoint(IAssetAccess* asset, int checkSignature);

  // The application runs and takes the calls below until QuitApp.
  int StartApp();
  // The application is let go; callers ignore the result.
  int QuitApp();
  // Whether the application runs (takes no lock).
  int IsRunning();
  // The application's version as text, and read as a decimal number (fails
  // for a null pointer); on failure the output is left as it was.
  int GetVersion(CXString* version);
  int GetVersion(double* version);
  // The version as a number, -1 when unknown.
  int GetVersion();

  // Opens the file for the slide calls below: mode 1 for reading, mode 0
  // before slides are deleted and saved.
  int Open(const unsigned short* path, int mode);
  int Save();
  // Writes the open presentation to another file in `format`.
  int SaveAs(const CXString& path, tPPSaveAsFormat format, int flag);
  int Close();

  int GetSlideCount(long* count);
  // The slide records of the open presentation in presentation order; the
  // list is left as it was on failure.
  int GetSlideIDs(CListOf<CSlide>* slides);
  int DeleteSlide(long slide);
  int CheckSlide(const unsigned short* path, long slide, long* result);
  // Shows that slide of that file.
  int ShowSlide(const unsigned short* path, long slide);

  // Result codes, for a slide of the open presentation.
  tResultCode GetSlideTextInfo(int slide, CXString* text, CXString* notes);
  // Writes the slide as a JPEG file at `path`.
  tResultCode GetJPEG(const unsigned short* path, long slide);
  // Height and width in points, in this order.
  tResultCode GetSize(int slide, double* height, double* width);
  tResultCode GetFontNames(int slide, CXString* names);
  // The files the slide links to.
  tResultCode GetLinks(int slide, CXString* links);

  // Writes one slide of the document at `documentPath` as a presentation
  // file at `targetPath` (callers read bit 0).
  int CreateSlideAsFile(const unsigned short* documentPath, long slide, const unsigned short* targetPath);
  // Appends a slide that shows the picture to the presentation file,
  // placed by the placement codes and the margins (inches, or percent when
  // `percent` is 1) and scaled down or up to fit as the flags allow; the
  // insert flag is 1 when the picture stays beside the presentation.
  int AddImageSlide(const unsigned short* presentation, const unsigned short* picture, int insert, int scaleDown,
                    int scaleUp, u8 horizontal, u8 vertical, float left, float right, float top, float bottom,
                    int percent);
  tResultCode AddObjectSlide(long slide, const unsigned short* path, const unsigned short* objectPath);
  // Writes a presentation without slides at `path`.
  int NewEmptyPresentation(const unsigned short* path);
  // Writes the presentation at `source` to `target` in `format` (takes no
  // lock).
  int ConvertPresentation(const CXString& source, const CXString& target, tPPSaveAsFormat format);
  // Appends the slide `slide` of the source file (0: the whole
  // presentation) to the target file; linked media go to `mediaFolder` when
  // it is not empty, the source design is kept when `retainDesign` is set,
  // and the new slide's record goes to `newSlide` when it is not null.
  // The same file as source and target fails with module error 26, before
  // the lock is taken.
  int CopySlide(long slide, const unsigned short* sourcePath, const unsigned short* targetPath,
                const CXString& mediaFolder, int insert, int retainDesign, const CXString& text, CSlide* newSlide);
};

#endif  // PPT_STORE_POWER_POINT_APP_H
