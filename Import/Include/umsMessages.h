// Update messages: a process-wide broadcast of small numbered messages to
// objects that asked to hear them. An object registers a procedure with its
// own address; a sender broadcasts a code and an optional data pointer, and
// every registered procedure is called, on the sender's thread, with its
// object, the code and the data.
//
// Delivery runs under a recursive lock, so a procedure may itself send; it
// walks the registrations in the order of object address, then procedure
// address. A registration removed during a delivery is not called after
// its removal; one added during a delivery is called from the next message
// on. Objects must remove their registrations before they are destroyed.

#ifndef UMS_MESSAGES_H
#define UMS_MESSAGES_H

typedef int umsMessage;

// Message codes in use.
constexpr umsMessage kumsIdle = 5;                // delivered at most once per 10 ms
constexpr umsMessage kumsConnectionManager = 65;  // listened to by the connection manager
constexpr umsMessage kumsConfigurationLoaded = 70;

typedef void (*tumsProc)(void* object, umsMessage message, void* data);

extern "C" {

int umsInit();  // returns 1
// Removes every registration; 0 when the lock could not be had.
int umsExit();
// Registers the pair (a pair already registered stays once). 0 when the
// lock could not be had or the set could not grow (error 1002).
int umsInstall(void* object, tumsProc proc);
// Removes the pair: 1 when it was registered, else 0.
int umsRemove(void* object, tumsProc proc);
// Broadcasts `message`; kumsIdle only when more than 0.01 s have passed
// since the last idle message that was delivered. 0 when the lock could not
// be had.
int umsDoUpdate(umsMessage message, void* data);

}  // extern "C"

#endif  // UMS_MESSAGES_H
