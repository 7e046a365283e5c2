// Where the collections and items run a cataloging of their assets, and
// the flags of an update run in this process.

#ifndef VELMORA_CLASSES_CATALOGS_CATALOGING_ROUTE_H
#define VELMORA_CLASSES_CATALOGS_CATALOGING_ROUTE_H

#include "CCataloger.h"
#include "updProductInfo.h"

// Only a served catalog's runs go to a worker, and never from the
// command-line tool, which is itself what a worker runs.
inline bool catalogsInWorker(int remote) { return remote && !updProductIsVelmoraTool(); }

inline u32 updateRunFlags(int force, int includeContained) {
  return (force ? kCatalogingForce : 0) | (includeContained ? kCatalogingIncludeContained : 0);
}

#endif  // VELMORA_CLASSES_CATALOGS_CATALOGING_ROUTE_H
