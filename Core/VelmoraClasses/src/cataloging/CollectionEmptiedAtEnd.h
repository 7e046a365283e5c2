// The worker commands' guarantee that no record of one request stays in
// the client's collection for the next.

#ifndef COLLECTION_EMPTIED_AT_END_H
#define COLLECTION_EMPTIED_AT_END_H

#include "CCatalogerClient.h"

// Empties the client's collection when the command ends, however it ends.
class CEmptiedAtEnd {
 public:
  explicit CEmptiedAtEnd(CCatalogerClient* client) : m_client(client) {}
  ~CEmptiedAtEnd() { m_client->emptyCollection(); }
  CEmptiedAtEnd(const CEmptiedAtEnd&) = delete;
  CEmptiedAtEnd& operator=(const CEmptiedAtEnd&) = delete;

 private:
  CCatalogerClient* const m_client;
};

#endif  // COLLECTION_EMPTIED_AT_END_H
