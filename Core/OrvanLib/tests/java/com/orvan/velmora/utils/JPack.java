package com.orvan.velmora.utils;

/** The tests' stand-in for the Java API's pack: its bytes in the external (big-endian) form. */
public final class JPack {
  public byte[] coreData;

  public JPack(byte[] coreData) {
    this.coreData = coreData;
  }
}
