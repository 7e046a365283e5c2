package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.VelmoraException;

/** The tests' stand-in for the Java API's value class: its address field and its finaliser. */
public class StringEnumFieldValue {
  public long m_native;

  public StringEnumFieldValue(long address) {
    m_native = address;
  }

  public native void finalizeNative1() throws VelmoraException;
}
