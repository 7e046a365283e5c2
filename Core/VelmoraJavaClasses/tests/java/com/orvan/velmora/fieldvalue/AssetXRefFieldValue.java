package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.GUID;
import com.orvan.velmora.VelmoraException;
import com.orvan.velmora.utils.JPack;

/** The tests' stand-in for the Java API's value class: its address field, its natives and a blank constructor. */
public class AssetXRefFieldValue {
  public long m_native;

  public AssetXRefFieldValue() {}

  public AssetXRefFieldValue(long address) {
    m_native = address;
  }

  public native void initNative1(byte[] stored) throws VelmoraException;

  public native boolean hasValue1() throws VelmoraException;

  public native void clearValue1() throws VelmoraException;

  public native String getDisplayString1() throws VelmoraException;

  public native String getDisplayString2(String locale) throws VelmoraException;

  public native void setFromDisplayString1(String text) throws VelmoraException;

  public native void setFromDisplayString2(String locale, String text) throws VelmoraException;

  public native GUID[] getRelations1() throws VelmoraException;

  public native int[] getReferences1(GUID relation) throws VelmoraException;

  public native boolean containsReference1(GUID relation, int item) throws VelmoraException;

  public native JPack getReferencedItemNames1(int[] items) throws VelmoraException;

  public native void addReference1(GUID relation, int item, String name) throws VelmoraException;

  public native void removeReference1(GUID relation, int item) throws VelmoraException;

  public native void removeAllReferences1(GUID relation) throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
