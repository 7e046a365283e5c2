// The catalog server's host: the process that serves the catalogs. It
// creates the server root by class ID, starts it, then gives it to the
// connection manager as the server object (so that clients find every
// catalog open), and the asset-store manager it serves with as the server
// object of other hosts' managers, and shuts it down on SIGTERM or SIGINT.
//
// serverHostMain is the program's whole run; runServerHost the part after
// the libraries are up, which tests call in a child process of their own.

#ifndef VELMORA_COMPONENTS_TOOLS_SERVER_HOST_H
#define VELMORA_COMPONENTS_TOOLS_SERVER_HOST_H

// The line the host prints on its standard output once it serves.
inline constexpr char kServerHostServing[] = "Velmora server started";
// The file in the installation's logs folder (var/logs) that its events
// are appended to.
inline constexpr char kServerHostEventLog[] = "VelmoraServer.log";

// Starts the base library, the component framework and the class library
// as a server, then runs the host. The process's exit status.
int serverHostMain(int argc, char** argv);

// REQUIRES: the base library and the component framework run, the product
// information says the process is a server, and SIGTERM and SIGINT are not
// yet handled by anyone. Works in the installation's root (the parent of
// its "etc" folder); prints why its port cannot listen (the system log's
// line, "Cannot bind socket to port 9287 (Address already in use)"), or
// why initialize or startup failed, and returns non-zero then; otherwise serves until SIGTERM or SIGINT, shuts down with
// a delay and returns 0 once every catalog has closed.
int runServerHost();

#endif  // VELMORA_COMPONENTS_TOOLS_SERVER_HOST_H
