// The URIs of the system's XML namespaces. Writers and readers of a file
// compare them exactly, so every file of one kind uses the constant here.

#ifndef VELMORA_NAMESPACES_H
#define VELMORA_NAMESPACES_H

// The configuration namespace of server-side configuration files and of the
// Java VM configuration files (JVMConfig.xml and its kin).
constexpr char kServerConfigNamespaceURI[] = "http://www.velmora.org/ns/ServerConfig/1.0";
// The configuration namespace of client.xml.
constexpr char kClientConfigNamespaceURI[] = "http://www.velmora.org/ns/ClientConfig/1.0";
// Packs in XML form (xmlPackXML.h), the locale files among them.
constexpr char kPackageNamespaceURI[] = "http://www.velmora.org/XML/ns/Package/1.0";

#endif  // VELMORA_NAMESPACES_H
