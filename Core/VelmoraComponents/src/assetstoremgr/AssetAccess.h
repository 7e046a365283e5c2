// CAssetAccess: the asset access that the asset-store manager makes from
// data a caller already holds (a data stream, a resource stream, a name,
// Macintosh type and creator, an extension and dates), so that the data
// travels through every operation that takes an IAssetAccess without a
// file or a store behind it. CAssetParser: the parser it hands out, which
// finds no related assets.
//
// What the access was not given, or cannot do, answers 0x80000001. The
// streams it hands out are the held objects themselves, so every caller
// shares their position; an access has no lock and is used by one thread at
// a time. Each object counts as a live object of the module.

#ifndef ASSET_STORE_MGR_ASSET_ACCESS_H
#define ASSET_STORE_MGR_ASSET_ACCESS_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IDataStream.h"

// The operations of an IAssetAccess part, declared in its class body.
#define ASM_DECLARE_ASSET_ACCESS_PART_OPERATIONS                                                                       \
  tResultCode getNameInContainer(unsigned short** name) override;                                                      \
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override;                                \
  tResultCode getFileNameExtension(unsigned short** extension) override;                                               \
  tResultCode deleteAsset() override;                                                                                  \
  tResultCode getContainer(IAssetAccess** container) override;                                                         \
  int hasDataStream() override;                                                                                        \
  tResultCode getDataStream(int mode, IDataStream** stream) override;                                                  \
  tResultCode openAssetParser(IAssetParser** parser) override;                                                         \
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** related)         \
      override;                                                                                                        \
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;                                                    \
  tResultCode copyFrom(IAssetAccess* source) override;                                                                 \
  tResultCode getRsrcStream(int mode, IDataStream** stream) override;                                                  \
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override;                                   \
  tResultCode showInContainer() override;                                                                              \
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint, IAssetAccess** related) \
      override;

class CAssetAccess : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CAssetAccess();
  ~CAssetAccess() override;

  // Holds the streams (either may be null) and copies each text or date
  // whose pointer is not null; a text pointer points to a UTF-16 string.
  // Called once, after construction. Returns 0.
  tResultCode initFromData(unsigned short** name, IDataStream* data, IDataStream* resource, unsigned short** macType,
                           unsigned short** macCreator, unsigned short** extension, unsigned int* created,
                           unsigned int* modified);

  tResultCode getNameInContainer(unsigned short** name);
  // Both codes, only when both were given.
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator);
  tResultCode getFileNameExtension(unsigned short** extension);
  // 0 with a data stream, 1 without.
  int hasDataStream();
  // The held stream itself with a reference added; `mode` is not used.
  tResultCode getDataStream(int mode, IDataStream** stream);
  tResultCode getRsrcStream(int mode, IDataStream** stream);
  // A new CAssetParser (error 22 when it cannot be made).
  tResultCode openAssetParser(IAssetParser** parser);
  // *same is 1 only when `other` hands out the very data stream held here.
  // Returns 0.
  tResultCode isSameAsset(IAssetAccess* other, int* same);
  // Copies the source's data stream into this one's, then its resource
  // stream into this one's; the first failing call's result (the data may
  // have been copied by then).
  tResultCode copyFrom(IAssetAccess* source);
  // Both dates, only when both were given.
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified);

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  ASM_DECLARE_ASSET_ACCESS_PART_OPERATIONS
  ORVAN_END_INTERFACE_PART(IAssetAccess)

 protected:
  void OnFinalRelease() override;

 private:
  // A text that was given or not.
  struct tGivenText {
    int given = 0;
    CXString text;
  };
  struct tGivenDate {
    int given = 0;
    unsigned int value = 0;
  };

  CInterfacePtr<IDataStream> m_data;
  CInterfacePtr<IDataStream> m_resource;
  tGivenText m_name;
  tGivenText m_macType;
  tGivenText m_macCreator;
  tGivenText m_extension;
  tGivenDate m_created;
  tGivenDate m_modified;
};

class CAssetParser : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CAssetParser();
  ~CAssetParser() override;

  ORVAN_BEGIN_INTERFACE_PART(IAssetParser, IAssetParser)
  // 1: no further related asset; nothing is written.
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override;
  ORVAN_END_INTERFACE_PART(IAssetParser)
};

#endif  // ASSET_STORE_MGR_ASSET_ACCESS_H
