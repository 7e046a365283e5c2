package com.orvan.velmora;

/**
 * The bridge tests' stand-in for the Java API's GUID, which takes the place of the base library's fixture on
 * the class path: the same fields and constructor, and the natives.
 */
public final class GUID {
  public long m_data1;
  public int m_data2;
  public int m_data3;
  public byte[] m_data4;

  public GUID() {
    m_data4 = new byte[8];
  }

  public GUID(long data1, int data2, int data3, int b0, int b1, int b2, int b3, int b4, int b5, int b6, int b7) {
    m_data1 = data1;
    m_data2 = data2;
    m_data3 = data3;
    m_data4 = new byte[] {(byte) b0, (byte) b1, (byte) b2, (byte) b3, (byte) b4, (byte) b5, (byte) b6, (byte) b7};
  }

  public native void initNative1() throws VelmoraException;

  public native GUID createLanguageFieldGUID1(int language) throws VelmoraException;
}
