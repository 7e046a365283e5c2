package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.VelmoraException;

/** The tests' stand-in for the Java API's value class: its address field, its natives and a blank constructor. */
public class CategoriesFieldValue {
  public long m_native;

  public CategoriesFieldValue() {}

  public CategoriesFieldValue(long address) {
    m_native = address;
  }

  public native boolean hasValue1() throws VelmoraException;

  public native void clearValue1() throws VelmoraException;

  public native String getDisplayString1() throws VelmoraException;

  public native String getDisplayString2(String locale) throws VelmoraException;

  public native void setFromDisplayString1(String text) throws VelmoraException;

  public native void setFromDisplayString2(String locale, String text) throws VelmoraException;

  public native int[] getIDs1() throws VelmoraException;

  public native int[] getSortedIDs1() throws VelmoraException;

  public native void setIDs1(int[] ids) throws VelmoraException;

  public native void addIDs1(int[] ids) throws VelmoraException;

  public native void removeIDs1(int[] ids) throws VelmoraException;

  public native void addID1(int id) throws VelmoraException;

  public native void removeID1(int id) throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
