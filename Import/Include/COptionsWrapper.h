// COptionsWrapper: the options view (IOptions.h) through which plug-in
// modules, the asset-store and filter managers and the application
// environments of a session read and write their options in one
// asset-handling set. It comes with the preferences; until then making one
// fails as not implemented (error 0x80000001).

#ifndef C_OPTIONS_WRAPPER_H
#define C_OPTIONS_WRAPPER_H

class CPreferences;
class CXString;
class IOptions;

class COptionsWrapper {
 public:
  // A new view of the options of `moduleID` (of `moduleType`) in the set
  // `assetHandlingSet` of the preferences, the user's own module
  // preferences for the empty set name; it also answers IOptionsWrapper.
  // 1 with the view's IOptions (one reference), or 0.
  static int createOptionsWrapper(CPreferences* preferences, const CXString& moduleID, unsigned int moduleType,
                                  const CXString& assetHandlingSet, IOptions** options);
};

#endif  // C_OPTIONS_WRAPPER_H
