package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.VelmoraException;

/** The tests' stand-in for the Java API's value class: its address field, the flag it was made with and its finaliser. */
public class DataSizeFieldValue {
  public long m_native;
  public final boolean flag;

  public DataSizeFieldValue(long address, boolean flag) {
    m_native = address;
    this.flag = flag;
  }

  public native void finalizeNative1() throws VelmoraException;
}
