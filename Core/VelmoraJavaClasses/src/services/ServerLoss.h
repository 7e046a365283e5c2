// What a failed call on an object of a catalog server tells Java once the
// connection is gone: the class library answers every call of a lost
// connection, and of one logged out, as an object that has been reset.
// After such a failure the bridge asks the object's server connection
// whether its server still answers and says which it was.

#ifndef VELMORAJC_SERVER_LOSS_H
#define VELMORAJC_SERVER_LOSS_H

#include <jni.h>

class CObjectHeap;
class CServer;

// After a call on `object` failed: when the object belongs to a server
// connection (a connection, a catalog, a layout, a collection, a
// multi-catalog collection, an item) whose server no longer answers, the
// failure becomes kjcConnectionLost naming the server's address; when the
// connection has been logged out, kjcLoggedOut (BridgeErrors.h). Other
// failures, and objects of local catalogs, keep their errors. A collection
// that its catalog's closing has reset is found through the catalog of its
// Java object `self` (its "catalog" field), when it has one. Costs one
// round trip to the server; records nothing of its own asking.
void jcTellServerLoss(CObjectHeap* object, JNIEnv* env = nullptr, jobject self = nullptr);

// Whether the connection's server answers (*answers), told as
// jcTellServerLoss does when it does not; 0 when the connection has been
// logged out, with kjcLoggedOut.
int jcServerAnswers(CServer* server, int* answers);

#endif  // VELMORAJC_SERVER_LOSS_H
