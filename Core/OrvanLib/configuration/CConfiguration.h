// The Java VM configuration of a native process: what the Java host
// (jniJavaHost.h) hands to the virtual machine it creates (its options, the
// class path, the JNI version, whether unknown options are ignored) and which
// Java class it starts and stops.
//
// The configuration comes from one XML file of the configuration folder
// (ospGetConfDir), named by the kind of process: "JVMServerConfig.xml" in a
// server, "JVMVelmoraToolConfig.xml" in VelmoraTool, "JVMConfig.xml"
// otherwise. Only child elements of the document element in the
// configuration namespace (kServerConfigNamespaceURI) count, matched by
// their exact local name:
//
//   Classpath  children "Path": joined with ":" into the class path
//   Args       children "Arg": virtual-machine options, placeholders
//              substituted, in document order
//   IgnoreUnrecognizedArgs  "true" keeps the flag on, "false" turns it off
//   Version    "1.1" 0x10001; "1.2", "1.3" 0x10002; "1.4" 0x10004;
//              "1.5", "5.0" 0x10005; other texts change nothing
//   JVMPath    the libjvm.so to load
//   Class, StartMethod, StopMethod  the Java application (slashed class
//              name, static "()V" methods)
//
// Single values are overwritten by later elements; Classpath and Args
// accumulate. "-Djava.class.path=" and the class path always end the
// arguments. Placeholders, replaced in this order at every occurrence (a
// value inserted earlier is searched by the later steps):
// ${APPLICATION_HOME}, ${APPDATA_HOME}, ${LOGS_HOME},
// ${APPLICATION_LANGUAGE}, ${APPLICATION_LANGUAGE_COUNTRY}, ${DEBUGGING_MODE}
// ("Release").
//
// Not exported; the Java host owns the one object that exists at a time.
// Not thread-safe: the host guards it.

#ifndef C_CONFIGURATION_H
#define C_CONFIGURATION_H

#include "CLinkedList.h"
#include "CXString.h"

class IDOMNode;

// JNI version constants (jni.h values), kept here so that the configuration
// does not need jni.h.
constexpr int kJNIVersion1_1 = 0x10001;
constexpr int kJNIVersion1_2 = 0x10002;
constexpr int kJNIVersion1_4 = 0x10004;
constexpr int kJNIVersion1_5 = 0x10005;

// Where a configuration is read from and what its placeholders stand for.
struct tConfigurationPlaces {
  CXString confDir;          // the folder that holds the file
  CXString applicationHome;  // ${APPLICATION_HOME}
  CXString appDataHome;      // ${APPDATA_HOME}
  CXString logsHome;         // ${LOGS_HOME}
  CXString locale;           // gives ${APPLICATION_LANGUAGE} and ..._COUNTRY
};

class CConfiguration {
 public:
  CConfiguration() = default;
  CConfiguration(const CConfiguration&) = delete;
  CConfiguration& operator=(const CConfiguration&) = delete;

  // The file this process reads, by its product information.
  static const char* fileName();
  // The process's places: the configuration folder, the application folder
  // (the base library's folder without its last two components; the
  // executable's application folder while the library's path is not known),
  // var, var/logs and the current locale.
  static tConfigurationPlaces currentPlaces();

  // readConfigurationFrom(currentPlaces()).
  int readConfiguration();
  // Resets the version, ignore and started flags to their defaults, reads
  // fileName() from places.confDir, parses it and appends the class-path
  // option. 1 on success; 0 when the file is missing or malformed or any
  // element reader fails (only the XML reader records an error).
  // REQUIRES: called once per object.
  int readConfigurationFrom(const tConfigurationPlaces& places);

  // Readers of the document element's children and of single elements:
  // each returns 1, or 0 when a name, namespace or text cannot be read, or
  // when the document element, a Classpath or an Args has no child element.
  int parseConfigFile(IDOMNode* documentElement);
  int parseClasspathTag(IDOMNode* element);
  int parseArgsTag(IDOMNode* element);
  int parseVersionTag(IDOMNode* element, unsigned int* version);
  int parseJVMPathTag(IDOMNode* element);
  // The value of the element's first child node; empty without children.
  static int parseTagValue(IDOMNode* element, CXString* value);
  // The value read as "true" (1) or "false" (0); other texts leave *value.
  static int parseTagValue(IDOMNode* element, int* value);

  // Appends `text` with its placeholders substituted. Returns 1 (0 when
  // the list cannot grow).
  int appendArgString(const CXString& text);

  int countArgs() const { return m_args.count(); }
  CLinkedListIterator<CXString> getArgsIterator() { return CLinkedListIterator<CXString>(m_args); }
  int ignoreUnrecognizedOptions() const { return m_ignoreUnrecognized; }
  int isStarted() const { return m_started; }
  void setIsStarted(int started) { m_started = started; }
  int getJavaVersion() const { return m_version; }
  CXString getJVMLibPath() const { return m_jvmLibPath; }
  CXString getClass() const { return m_class; }
  CXString getStartMethod() const { return m_startMethod; }
  CXString getStopMethod() const { return m_stopMethod; }
  CXString getClasspath() const { return m_classpath; }

 private:
  // Calls `read(child)` for each child element of `element` in the
  // configuration namespace, with its name; 0 when there is none, when a
  // name or namespace cannot be read, or when `read` fails.
  template <class Read>
  static int forEachConfigElement(IDOMNode* element, Read read);
  int parseElement(IDOMNode* element, const CXString& name);

  int m_version = kJNIVersion1_4;
  int m_ignoreUnrecognized = 1;
  int m_started = 0;
  CXString m_jvmLibPath;
  CXString m_classpath;
  CXString m_class;
  CXString m_startMethod;
  CXString m_stopMethod;
  CLinkedList<CXString> m_args;
  CXString m_language;
  CXString m_country;
  CXString m_applicationHome;
  CXString m_appDataHome;
  CXString m_logsHome;
};

// Replaces every occurrence of `placeholder` in `text` by `value`; the
// search goes on after each inserted value.
void substituePredefinedValue(CXString* text, const CXString& placeholder, const CXString& value);
// The language of a locale identifier: the text before the first "_", or
// the whole identifier. Returns 1.
int parseLanguageStringForLang(const CXString& locale, CXString* language);
// The country: the text after the first "_" up to the next "_" or the end;
// empty without "_". Returns 1.
int parseLanguageStringForCountry(const CXString& locale, CXString* country);

#endif  // C_CONFIGURATION_H
