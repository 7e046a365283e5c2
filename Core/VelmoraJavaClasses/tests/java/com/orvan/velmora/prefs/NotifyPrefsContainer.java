package com.orvan.velmora.prefs;

/** The tests' stand-in for the Java API's preference-change listener: the native-pointer field and the natives. */
public final class NotifyPrefsContainer {
  public long m_native;

  public NotifyPrefsContainer(long address) {
    m_native = address;
  }

  public native void addPreferencesChangeListener1(String path) throws com.orvan.velmora.VelmoraException;

  public native void removePreferencesChangeListener1(String path) throws com.orvan.velmora.VelmoraException;

  public native void finalizeNative1() throws com.orvan.velmora.VelmoraException;
}
