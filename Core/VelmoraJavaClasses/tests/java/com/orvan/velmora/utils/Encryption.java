package com.orvan.velmora.utils;

import com.orvan.velmora.VelmoraException;

/** The tests' stand-in for the Java API's text protection: the natives and two layers of helper methods. */
public final class Encryption {
  private Encryption() {}

  public static native byte[] encrypt1(int version, String text) throws VelmoraException;

  public static native String decrypt1(int version, byte[] bytes) throws VelmoraException;

  public static String decrypt(int version, byte[] bytes) throws VelmoraException {
    return decryptInside(version, bytes);
  }

  private static String decryptInside(int version, byte[] bytes) throws VelmoraException {
    return decrypt1(version, bytes);
  }
}
