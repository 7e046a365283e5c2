package com.orvan.velmora.utils;

import com.orvan.velmora.VelmoraException;

/** The tests' stand-in for the Java API's access to the registry file's settings. */
public final class Configuration {
  private Configuration() {}

  public static native String getStringValue1(String name) throws VelmoraException;

  public static native int getIntegerValue1(String name) throws VelmoraException;

  public static native boolean getBooleanValue1(String name) throws VelmoraException;
}
