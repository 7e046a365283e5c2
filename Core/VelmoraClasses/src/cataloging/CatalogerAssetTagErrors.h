// The error numbers of the cataloger asset tag (CCatalogerAssetTag.h),
// raised with uerNoError (uerErrors.h).

#ifndef CATALOGER_ASSET_TAG_ERRORS_H
#define CATALOGER_ASSET_TAG_ERRORS_H

// The purpose forbids the operation, or the record item, its layout or the
// all-categories collection that it needs is missing.
constexpr int kTagOperationRefused = 8000;
// A value cannot be stored in a field of the target's type.
constexpr int kTagValueNotTaken = 8001;
// No directory category has the volume and directory IDs looked for.
constexpr int kTagNoDirectoryCategory = 8008;
// A text is no date or no name of the target's enumeration values.
constexpr int kTagTextNotConvertible = 8010;
// No linked field holds a value to read.
constexpr int kTagNoLinkedValue = 19074;

#endif  // CATALOGER_ASSET_TAG_ERRORS_H
