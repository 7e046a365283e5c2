// CPresentationBuild: one run of the PowerPoint processor, which puts
// assets into one destination presentation of a destination container.
// A slide of the slide store is copied as a slide, a presentation file has
// its slides copied (or its file copied whole while the destination does
// not exist yet), and any other asset becomes a picture on an image slide
// (PicturesForSlides.cpp holds that road). Editing goes through the
// presentation application wrapper (PowerPointApp.h); without a binding
// every step that needs it fails, and the step removes what it made.
//
// The run keeps the pictures it leaves beside the presentation and a
// media folder it had to create as extra output assets; the result handed
// out is then a collection asset of the presentation and those.
// Operations return 1 for success and 0 for failure.

#ifndef PPT_STORE_PRESENTATION_BUILD_H
#define PPT_STORE_PRESENTATION_BUILD_H

#include "CInterfacePtr.h"
#include "CStdPtrVector.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "PowerPointProcParams.h"

// How a source is put into the presentation.
enum tPptSourceKind {
  kpptSourceRefused = 1,       // a presentation file while PPT is not set
  kpptSourcePicture = 2,       // anything else: a picture on an image slide
  kpptSourceSlide = 10,        // an asset of the slide store
  kpptSourcePresentation = 11  // a presentation file, PPT set
};

// Module errors of a run.
constexpr int kpptErrNoPicture = 36;
constexpr int kpptErrImageSlideNotAdded = 37;
constexpr int kpptErrPresentationNotAccepted = 38;
constexpr int kpptErrNoParameters = 51012;

// Deletes the asset (null: nothing) as clean-up, whose failure is not the
// caller's error.
void deleteQuietly(IAssetAccess* asset);

class CPresentationBuild {
 public:
  // REQUIRES: `manager` and `container` are not null.
  CPresentationBuild(IAssetStoreMgr* manager, const CPowerPointProcParams& params, IAssetAccess* container);
  CPresentationBuild(const CPresentationBuild&) = delete;
  CPresentationBuild& operator=(const CPresentationBuild&) = delete;

  // The destination's name: FileName without an extension of up to four
  // characters after the dot, then ".ppt"; "_noname.ppt" for an empty one.
  static CXString buildPPTName(const CXString& fileName);

  // Puts `source` into the destination, creating the destination when the
  // container has no presentation of its name; *destination gets it with
  // one reference. A destination this step created is deleted when the
  // step fails.
  int convertSingleAsset(IAssetAccess* source, IAssetAccess** destination);
  // Hands out the run's result: the presentation, or a collection asset of
  // it and the extra output assets. When the collection cannot be made
  // the presentation is deleted.
  int handOut(IAssetAccess* presentation, IAssetAccess** result);

  int getAssetType(IAssetAccess* source, tPptSourceKind* kind) const;
  // The presentation of that name in the container; 0 when there is none
  // or the asset of that name is no presentation.
  int getDestinationAsset(const CXString& name, IAssetAccess** found) const;
  // A new destination of that name in the container; with `empty` an
  // empty presentation is written into it (which needs the application).
  int createDestinationAsset(const CXString& name, int empty, IAssetAccess** made) const;
  int copySourceToDest(tPptSourceKind kind, IAssetAccess* source, IAssetAccess* destination);
  int copySlide(IAssetAccess* source, IAssetAccess* destination) const;
  int copyPresentation(IAssetAccess* source, IAssetAccess* destination) const;

  // PicturesForSlides.cpp: the picture road.
  // The media folder's name below the container (MediaDir, with FileName
  // under MDirAndName): 0 when a part holds "/" or is "." or "..", which
  // would put pictures outside the container.
  int mediaFolderName(CXString* name) const;
  // A picture of `source` added to the destination as an image slide.
  int copyAssetPreview(IAssetAccess* source, IAssetAccess* destination);
  // The image slide of a picture (PresentationBuild.cpp).
  int copyImage(IAssetAccess* picture, IAssetAccess* destination) const;

 private:
  // Deletes every slide but the first of a destination just copied whole.
  int keepFirstSlideOnly(IAssetAccess* destination) const;
  // The media folder text CopySlide gets: MediaDir (with FileName under
  // MDirAndName) for insert mode 2, else empty.
  CXString slideMediaFolder() const;
  // PicturesForSlides.cpp: the folder pictures are written to.
  int mediaFolder(IAssetAccess** folder);
  int makePicture(IAssetAccess* source, IAssetAccess* folder, IAssetAccess** picture, int* made);
  int processorPicture(IAssetAccess* source, IAssetAccess* folder, IAssetAccess** picture);
  int convertedPicture(IAssetAccess* source, IAssetAccess* folder, IAssetAccess** picture);

  CInterfacePtr<IAssetStoreMgr> m_manager;
  CPowerPointProcParams m_params;
  CInterfacePtr<IAssetAccess> m_container;
  CStdPtrVector<IAssetAccess*> m_extraOutputs;
  // The path of the media folder the current picture step created.
  CXString m_createdFolder;
};

#endif  // PPT_STORE_PRESENTATION_BUILD_H
