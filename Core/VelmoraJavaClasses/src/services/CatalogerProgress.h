// The Java class com/orvan/velmora/cataloger/CatalogerProgress, through
// which a Java application follows a cataloging run of the class library
// (CCataloger.h), vetoes single items and cancels the run. The class
// library looks these functions up by name, only in a process with a user
// interface, and calls them from its cataloging threads, several at once.
//
// `run` is the same for every event of one run; Java uses it as a key.
// Each call attaches its thread when it is not (it stays attached), makes
// its Java objects in a local frame of its own, and is 1 only when the
// Java method was called and threw nothing; what Java threw is recorded as
// base-library error 51003. Each VelmoraSession or Item handed to Java owns
// a reference of its own, so a listener may keep it after the run.

#ifndef VELMORAJC_CATALOGER_PROGRESS_H
#define VELMORAJC_CATALOGER_PROGRESS_H

#include "CXString.h"
#include "JavaFrame.h"
#include "OrvanTypes.h"

class CItem;
class CVelmoraSession;

// catalogingStarted(run, session, the asset-handling set's name).
VELMORAJC_EXPORT int JCatalogerProgress_catalogingStarted(long long run, CVelmoraSession* session,
                                                          const CXString& text);
VELMORAJC_EXPORT int JCatalogerProgress_catalogingFinished(long long run);
VELMORAJC_EXPORT int JCatalogerProgress_countingAssets(long long run, u32 total, u32 added, u32 updated, u32 ignored,
                                                       u32 failed);
// *canceled is Java's answer, written only when the method was called.
VELMORAJC_EXPORT int JCatalogerProgress_isCanceled(long long run, int* canceled);
// *result is Java's answer (0 catalog, 1 ignore, else drop), written only
// when the method was called.
VELMORAJC_EXPORT int JCatalogerProgress_processItem(long long run, CItem* item, int32* result);

#endif  // VELMORAJC_CATALOGER_PROGRESS_H
