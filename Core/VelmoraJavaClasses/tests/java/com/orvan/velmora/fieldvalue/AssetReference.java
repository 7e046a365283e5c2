package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.VelmoraException;

/** The tests' stand-in for the Java API's value class: its address field and its finaliser. */
public class AssetReference {
  public long m_native;

  public AssetReference(long address) {
    m_native = address;
  }

  public native void finalizeNative1() throws VelmoraException;
}
