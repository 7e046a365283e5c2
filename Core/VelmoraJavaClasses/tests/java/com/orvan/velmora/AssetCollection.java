package com.orvan.velmora;

/** The tests' stand-in for the Java API's class: its address field and its finaliser. */
public class AssetCollection {
  public long m_native;

  public AssetCollection(long address) {
    m_native = address;
  }

  public native void finalizeNative1() throws VelmoraException;
}
