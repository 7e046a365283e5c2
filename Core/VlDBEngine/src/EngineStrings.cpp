// The engine's texts (EngineStrings.h).

#include "EngineStrings.h"

#include "CXString.h"

// Copies the text for a known number into out and returns 1; any other number returns 0 and leaves
// out untouched.
int dbeLoadString(unsigned number, CXString* out) {
  switch (number) {
    case kdbeStrJournalFailure:
      *out = "The catalog journal could not be written into its catalog file; trying again.";
      return 1;
    case kdbeStrJournalFailureOfFile:
      *out = "The catalog journal could not be written into the catalog file %s; trying again";
      return 1;
    default:
      return 0;
  }
}
