// CBaseAssetAccess: the base of an asset that is one page (or entry) inside
// a host asset. It keeps the host and the page index, answers
// IAssetAccessInAsset and IMultiPageAssetAccess, names the page after its
// host with the module's string 507, compares pages by index and host, and
// hands dates and showing to the host; every other operation of
// IAssetAccess answers 0x80000001 (hasDataStream 0). A derived access lists
// the nested parts in its own interface map (the base declares none) and
// answers the page operations it can.
//
// Compiled into each deriving plug-in: string 507 is the plug-in's own,
// formatted with the page index (a number) and the host's name (a text).
// Used by one thread at a time.

#ifndef C_BASE_ASSET_ACCESS_H
#define C_BASE_ASSET_ACCESS_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IMultiPageAssetAccess.h"

class CBaseAssetAccess : public COrvanTarget {
 public:
  CBaseAssetAccess();
  ~CBaseAssetAccess() override;
  CBaseAssetAccess(const CBaseAssetAccess&) = delete;
  CBaseAssetAccess& operator=(const CBaseAssetAccess&) = delete;
  // Lets go of the host.
  void OnFinalRelease() override;

  // The name of any asset: its original name (IAssetAccess2) when it has
  // one, else its name in its container. A new text; the result of the
  // call that decided.
  static tResultCode getAssetName(IAssetAccess* access, unsigned short** name);

  // Keeps `host` (one reference) and the page index. 0.
  virtual tResultCode initialize(IAssetAccess* host, unsigned pageIndex);

  // ---- IAssetAccess
  // String 507 with the page index and the host's name; 0x80000008
  // without host, when the host has no name or the text cannot be made.
  virtual tResultCode getNameInContainer(unsigned short** name);
  virtual tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator);
  virtual tResultCode getFileNameExtension(unsigned short** extension);
  virtual tResultCode deleteAsset();
  virtual tResultCode getContainer(IAssetAccess** container);
  // 0: a page has data.
  virtual int hasDataStream();
  virtual tResultCode getDataStream(int mode, IDataStream** stream);
  virtual tResultCode openAssetParser(IAssetParser** parser);
  virtual tResultCode createRelatedAsset(const _GUID& relation, int interactive, IAssetAccess* model,
                                         IAssetAccess** created);
  // *same 1 when `other` is a page (IMultiPageAssetAccess and
  // IAssetAccessInAsset) of equal index whose host the own host takes for
  // the same; 0 (with *same 0) for any other asset. 0x80000008 without own
  // host and when the other's index or host cannot be had or the hosts
  // cannot be compared.
  virtual tResultCode isSameAsset(IAssetAccess* other, int* same);
  virtual tResultCode copyFrom(IAssetAccess* source);
  virtual tResultCode getRsrcStream(int mode, IDataStream** stream);
  // The host's; 0x80000001 without host.
  virtual tResultCode getAssetDates(unsigned* created, unsigned* modified);
  virtual tResultCode showInContainer();
  virtual tResultCode findRelatedAssetByName(const _GUID& relation, unsigned short* name, IAssetAccess* hint,
                                             IAssetAccess** related);

  // ---- IAssetAccessInAsset: the host with a reference; 0x80000008
  // without one.
  virtual tResultCode getHostAssetAccess(IAssetAccess** host);

  // ---- IMultiPageAssetAccess: the index (0x80000008 without host); the
  // rest 0x80000001.
  virtual tResultCode getPageIndex(unsigned* index);
  virtual tResultCode getDocumentText(unsigned short** text);
  virtual tResultCode getImageInformation(double* width, double* height, double* xResolution, double* yResolution,
                                          int* colourMode);
  virtual tResultCode getPixmap(int kind, int size, IPixmap** pixmap);
  virtual tResultCode getImageLinks(unsigned short** links);
  virtual tResultCode getFontNames(unsigned short** fonts);

  // The nested parts; a derived access lists them in its interface map.
  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  tResultCode getNameInContainer(unsigned short** name) override;
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override;
  tResultCode getFileNameExtension(unsigned short** extension) override;
  tResultCode deleteAsset() override;
  tResultCode getContainer(IAssetAccess** container) override;
  int hasDataStream() override;
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  tResultCode openAssetParser(IAssetParser** parser) override;
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model,
                                 IAssetAccess** created) override;
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  tResultCode copyFrom(IAssetAccess* source) override;
  tResultCode getRsrcStream(int mode, IDataStream** stream) override;
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override;
  tResultCode showInContainer() override;
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                     IAssetAccess** related) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessInAsset, IAssetAccessInAsset)
  tResultCode getHostAssetAccess(IAssetAccess** out) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessInAsset)

  ORVAN_BEGIN_INTERFACE_PART(IMultiPageAssetAccess, IMultiPageAssetAccess)
  tResultCode getPageIndex(unsigned* index) override;
  tResultCode getDocumentText(unsigned short** text) override;
  tResultCode getImageInformation(double* width, double* height, double* xResolution, double* yResolution,
                                  int* colourMode) override;
  tResultCode getPixmap(int kind, int size, IPixmap** pixmap) override;
  tResultCode getImageLinks(unsigned short** links) override;
  tResultCode getFontNames(unsigned short** fonts) override;
  ORVAN_END_INTERFACE_PART(IMultiPageAssetAccess)

 protected:
  IAssetAccess* host() const { return m_host; }
  unsigned pageIndex() const { return m_pageIndex; }

 private:
  unsigned m_pageIndex = 0;
  CInterfacePtr<IAssetAccess> m_host;
};

#endif  // C_BASE_ASSET_ACCESS_H
