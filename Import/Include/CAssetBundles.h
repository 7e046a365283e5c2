// Tests that tell whether an asset is a folder package of a known kind, seen
// through the asset-store interface. Both answer 0 for a null asset and for
// an asset whose hasDataStream answers 0 (the file stores answer non-zero
// for folders), and keep the calling thread silent meanwhile, so that the
// failed look-ups of children record no error.

#ifndef CASSET_BUNDLES_H
#define CASSET_BUNDLES_H

class IAssetAccess;

class CMacBundle {
 public:
  // 1 for a folder holding "Contents" that holds "PkgInfo", or for a folder
  // with the extension "rtfd" (any letter case) holding "TXT.rtf".
  static int isMacBundle(IAssetAccess* asset);
};

class CSCORMBundle {
 public:
  // 1 for a folder holding both "imsmanifest.xml" and "ims_xml.xsd".
  static int isSCORMBundle(IAssetAccess* asset);
};

#endif  // CASSET_BUNDLES_H
