// The iWork package reader: finds the document XML of a Keynote, Pages or
// Numbers package, tells the three applications apart by its root element
// and reads its properties (IWorkProperties.h) in one streaming pass
// (APXLInfo.h). A package is a folder bundle, whose files are found by
// name through the contains relation, or a ZIP file, whose entries come
// from the ZIP store's archive interface. Bundles may hold the XML
// gzip-compressed ("index.apxl.gz" and its siblings), ZIP packages never.
//
// Free functions answer 1 for success and 0 for failure; nothing is
// recorded. They keep no state: any thread may call them, each with its
// own property set.

#ifndef IWORK_STORE_IWORK_PACKAGE_READER_H
#define IWORK_STORE_IWORK_PACKAGE_READER_H

#include "CXString.h"
#include "IWorkProperties.h"

class IArchiveAssetStore;
class IAssetAccess;
class IAssetStoreMgr;
class IDataStream;
template <class T>
class CInterfacePtr;

// The XML is fed to the parser in chunks of at most this many bytes.
constexpr u32 kiWorkChunkSize = 0x100000;

// The ZIP store's archive interface that a filter or store keeps in `held`:
// fetched from `manager`'s ZIP store module while `held` is empty (a failed
// fetch keeps nothing, so a later call tries again), then handed out with
// one reference. 1, or 0 without the manager or the module.
// REQUIRES: the caller holds the lock that guards `held`.
int handOutArchiveAssetStore(IAssetStoreMgr* manager, CInterfacePtr<IArchiveAssetStore>& held,
                             IArchiveAssetStore** out);

// The package file `path` (a bundle's contained file, else a ZIP entry
// when `zip` is given), one reference in *out; 0 when it is not there.
int findPackageFile(IAssetAccess* package, IArchiveAssetStore* zip, const CXString& path, IAssetAccess** out);

// The document XML's stream (decoded when it is gzip), one reference for
// the caller; the XML file's dates when asked (either may be null) and
// its entry answers them.
int getDocumentDataStream(IAssetAccess* package, IArchiveAssetStore* zip, IDataStream** out, unsigned* created,
                          unsigned* modified);
// The format code of the package's root element; `format` may be null. 0
// when the XML cannot be opened or its root is none of the three.
int getIWorkFormat(IAssetAccess* package, IArchiveAssetStore* zip, unsigned* format);
// The full pass into `out` (reset first); paragraph text goes into the
// page texts when `collectText` is not 0. 1 when the XML parsed, or parsed
// up to an error after at least one page; an empty XML file gives empty
// properties. On failure `out` holds what the pass filled.
// REQUIRES: out != nullptr.
int getIWorkProperties(IAssetAccess* package, IArchiveAssetStore* zip, unsigned collectText, CiWorkProperties* out);

#endif  // IWORK_STORE_IWORK_PACKAGE_READER_H
