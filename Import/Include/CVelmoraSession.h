// CVelmoraSession: the class library's session, local or logged in to a
// server, to which every library object belongs. The sessions come with the
// client session; the library's stop already lets go of the local one.

#ifndef C_VELMORA_SESSION_H
#define C_VELMORA_SESSION_H

class CVelmoraSession {
 public:
  // Releases the process's local session, if one was made.
  static void releaseLocalVelmoraSession();
};

#endif  // C_VELMORA_SESSION_H
