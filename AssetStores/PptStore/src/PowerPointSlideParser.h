// CPowerPointSlideParser: the pictures shown on one slide of a binary
// presentation, and on its master, each once, as slide picture accesses
// (PowerPointSlideAssetAccess.h) with the relation
// ID_AssetRelationContains. The slide is an asset of the slide store; the
// parser reads the presentation file it lives in with a reader of its own,
// which keeps the file open for the parser's lifetime. A picture whose
// data the reader cannot serve (a metafile stored without compression, a
// record past the stream's end) is passed over.
//
// A parser walks forward once and belongs to one caller; the accesses it
// hands out outlive it.

#ifndef PPT_STORE_POWER_POINT_SLIDE_PARSER_H
#define PPT_STORE_POWER_POINT_SLIDE_PARSER_H

#include "CInterfacePtr.h"
#include "CListOf.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "MSPowerPointReader.h"

class CPowerPointSlideParser : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CPowerPointSlideParser();
  ~CPowerPointSlideParser() override;
  CPowerPointSlideParser(const CPowerPointSlideParser&) = delete;
  CPowerPointSlideParser& operator=(const CPowerPointSlideParser&) = delete;

  // A new parser over `slide` in `*out` (one reference): 1; 0 with nothing
  // when the slide is no slide of the slide store, its presentation cannot
  // be read, or it shows no picture (error 1000 when no parser can be made).
  static int createInstance(IAssetAccess* slide, IUnknown* unused, IAssetParser** out);

  // Lists the picture entries of the slide; 1 when there is at least one.
  int initialize(IAssetAccess* slide);
  void OnFinalRelease() override;

  // The next picture: 0 with `relation` (may be null) "contains"; 1 with
  // nothing once every entry has been used.
  tResultCode getNextRelatedAsset(IAssetAccess** picture, _GUID* relation);

  ORVAN_BEGIN_INTERFACE_PART(IAssetParser, IAssetParser)
  tResultCode getNextRelatedAsset(IAssetAccess** picture, _GUID* relation) override;
  ORVAN_END_INTERFACE_PART(IAssetParser)

 private:
  // The access of the entry's picture, or null.
  CInterfacePtr<IAssetAccess> pictureOf(const CXString& entry);

  CInterfacePtr<IAssetAccess> m_slide;
  CMSPowerPointReader m_reader;
  CListOf<CXString> m_entries;
  u32 m_next = 0;
};

#endif  // PPT_STORE_POWER_POINT_SLIDE_PARSER_H
