package com.orvan.velmora;

/** The tests' stand-in for the Java API's entry class: it loads the bridge and declares its natives. */
public final class Velmora {
  static {
    System.loadLibrary("VelmoraJC");
  }

  private Velmora() {}

  public static native void VelmoraStart1(String home);

  public static native void VelmoraStop1();

  public static native int getLanguageID();

  public static native String findToken(int token) throws VelmoraException;

  public static native void setMaxTools(int count) throws VelmoraException;

  public static native void setToolTimeout(int milliseconds) throws VelmoraException;

  public static native void setAutomaticGarbageCollection(int threshold);

  public static native void requestGarbageCollection1();

  public static native void setAutomaticGarbageCollectionInterval1(int seconds);

  public static native int getTokenID1(String text) throws VelmoraException;
}
