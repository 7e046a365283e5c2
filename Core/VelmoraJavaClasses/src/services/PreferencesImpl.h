// The Java class com/orvan/velmora/prefs/PreferencesImpl: a session's
// preferences for Java (option packs by path, named sets, the copy to the
// local user, change listeners), and the static Java method that hears
// their changes.

#ifndef VELMORAJC_PREFERENCES_IMPL_H
#define VELMORAJC_PREFERENCES_IMPL_H

class CVelmoraSession;
class CXString;

// PreferencesImpl.preferencesChanged(session, changed path, watched path)
// on the calling thread, attached when it is not (it stays attached). 1
// only when the method was called and threw nothing; what Java threw is
// recorded as base-library error 51003. The VelmoraSession handed to Java
// owns a reference of its own.
int JPreferencesImpl_firePreferencesChanged(CVelmoraSession* session, const CXString& changedPath,
                                            const CXString& listenedPath);

#endif  // VELMORAJC_PREFERENCES_IMPL_H
