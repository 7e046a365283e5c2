package com.orvan.velmora.utils;

/**
 * The bridge tests' stand-in for the Java API's pack by value, which takes the place of the base library's
 * fixture on the class path: the same field and constructor, and the natives.
 */
public final class JPack {
  public byte[] coreData;

  public JPack(byte[] coreData) {
    this.coreData = coreData;
  }

  public static native JPack fromXML1(String xml) throws com.orvan.velmora.VelmoraException;

  public static native String toXML1(JPack pack) throws com.orvan.velmora.VelmoraException;
}
