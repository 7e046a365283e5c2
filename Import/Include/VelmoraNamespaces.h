// The XML namespaces of the system's own file formats. Readers compare
// namespace URIs exactly, so every writer and reader of a format uses the
// one constant here; files written by one installation read in another.

#ifndef VELMORA_NAMESPACES_H
#define VELMORA_NAMESPACES_H

// Packs in XML form (xmlPackXML.h).
inline constexpr char kVelmoraPackageNamespace[] = "http://www.velmora.org/XML/ns/Package/1.0";
// Settings of server.xml, read and written by server-side processes.
inline constexpr char kVelmoraServerConfigNamespace[] = "http://www.velmora.org/ns/ServerConfig/1.0";
// Settings of client.xml, read and written by every other process.
inline constexpr char kVelmoraClientConfigNamespace[] = "http://www.velmora.org/ns/ClientConfig/1.0";

#endif  // VELMORA_NAMESPACES_H
