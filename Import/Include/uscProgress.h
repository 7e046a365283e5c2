// The calling thread's current progress object (IProgress.h): a long
// operation deep in the catalog engine reports to it without having it
// passed down. Each thread keeps one reference to its own.

#ifndef USC_PROGRESS_H
#define USC_PROGRESS_H

class IProgress;

extern "C" {

// The calling thread's current progress object with a reference added, and
// 1; 0 (no error) when it has none.
int uscGetCurrentProgress(IProgress** progress);
// Makes `progress` (null clears) the calling thread's current progress
// object, releasing the previous one. Returns 1.
int uscSetCurrentProgress(IProgress* progress);

}  // extern "C"

#endif  // USC_PROGRESS_H
