// The machine's name as the file-sharing information uses it. Not exported.
//
// This system keeps no computer name apart from the host name: the computer
// name is the host name as the system reports it (composed to NFC), the
// host name alone is that name cut before its last "." ("a.b.c" gives
// "a.b"). Both come from the platform record (osFileSharingPlatform.h).

#ifndef FSI_MACHINE_H
#define FSI_MACHINE_H

class CXString;

// The computer name, or with `hostOnly` non-zero the host name alone. 1 when
// a name was found; `name` is emptied otherwise.
int getComputerName(int hostOnly, CXString* name);

#endif  // FSI_MACHINE_H
