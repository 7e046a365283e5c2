package com.orvan.velmora;

/** The tests' stand-in for the Java API's class: its address field and its finaliser. */
public class Asset {
  public long m_native;

  public Asset(long address) {
    m_native = address;
  }

  public native void finalizeNative1() throws VelmoraException;
}
