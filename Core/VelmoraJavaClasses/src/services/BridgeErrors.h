// The error numbers that the bridge raises itself, in its own module
// ("VelmoraJC"), whose texts are in resources/VelmoraJC.lproj. Numbers
// that the bridge shares with the class library's meaning (28 for an
// argument it refuses, 1000 for memory) are defined where they are raised.

#ifndef VELMORAJC_BRIDGE_ERRORS_H
#define VELMORAJC_BRIDGE_ERRORS_H

// A field read of an item found no value: the parameter names the field.
constexpr int kjcNoValue = 1010;
// A field read asked for another type than the field holds: the parameter
// names the field and both types.
constexpr int kjcTypeMismatch = 1011;
// The server serves the user no catalog of the name asked for: the
// parameter names it.
constexpr int kjcNoSuchCatalog = 1012;
// The server of a connection does not answer: the parameter is its
// address.
constexpr int kjcServerNotAnswering = 1013;
// A call on an object of a server whose connection has been lost: the
// parameter is the server's address.
constexpr int kjcConnectionLost = 1014;
// A call on an object of a server connection that has been logged out.
constexpr int kjcLoggedOut = 1015;

#endif  // VELMORAJC_BRIDGE_ERRORS_H
