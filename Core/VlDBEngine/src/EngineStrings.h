// The engine's own texts, by their numbers among the module's string
// resources.

#ifndef ENGINE_STRINGS_H
#define ENGINE_STRINGS_H

class CXString;

// The journal could not be copied into its catalog file (no file name or no
// error known).
constexpr unsigned kdbeStrJournalFailure = 7020;
// The same for a named catalog file: "%s" stands for the file's name; the
// failure's error message follows.
constexpr unsigned kdbeStrJournalFailureOfFile = 7021;

// The text of string `number` in `out`; 0 for a number the engine does not
// have. The module's string resources are not loaded yet, so the texts are
// built in.
int dbeLoadString(unsigned number, CXString* out);

#endif  // ENGINE_STRINGS_H
