# The JDK of the build: jni.h for the Java host and the Java bridge, javac
# and libjvm.so for the tests' Java classes. Debian has no default-java
# without default-jdk, so the JDK is found from javac (openjdk-17-jdk-headless,
# scripts/install-deps) unless JAVA_HOME names one. No deliverable links
# libjvm.so: the Java host loads it at run time.
#
# Gives the target VelmoraJNI, which every user of the Java headers
# (jniJavaHost.h, jniNativeCall.h, CJNIClassRegistration.h) links for jni.h,
# JAVA_JVM_LIBRARY, Java_JAVAC_EXECUTABLE and the UseJava commands (add_jar).

find_package(Java 17 REQUIRED COMPONENTS Development)
include(UseJava)
if(NOT JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
  file(REAL_PATH "${Java_JAVAC_EXECUTABLE}" _velmora_javac)
  cmake_path(GET _velmora_javac PARENT_PATH _velmora_java_bin)
  cmake_path(GET _velmora_java_bin PARENT_PATH JAVA_HOME)
endif()
find_package(JNI REQUIRED COMPONENTS JVM)

add_library(VelmoraJNI INTERFACE)
target_include_directories(VelmoraJNI INTERFACE ${JNI_INCLUDE_DIRS})
