// The clock of the user display-name cache (CUserUIDFieldValue.h), in
// seconds since 1970: oiuCurrentPreciseTime unless replaced. Tests replace
// it to let entries expire; private to the library.

#ifndef VELMORA_CLASSES_USER_DISPLAY_NAME_CLOCK_H
#define VELMORA_CLASSES_USER_DISPLAY_NAME_CLOCK_H

typedef double (*tUserDisplayNameClock)();

// A null clock restores the system's.
void setUserDisplayNameClock(tUserDisplayNameClock clock);

#endif  // VELMORA_CLASSES_USER_DISPLAY_NAME_CLOCK_H
