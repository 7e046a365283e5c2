package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.Asset;
import com.orvan.velmora.GUID;
import com.orvan.velmora.VelmoraException;
import com.orvan.velmora.VelmoraSession;

/** The tests' stand-in for the Java API's value class: its address field, its natives and a blank constructor. */
public class AssetReference {
  public long m_native;

  public AssetReference() {}

  public AssetReference(long address) {
    m_native = address;
  }

  public native boolean hasValue1() throws VelmoraException;

  public native void clearValue1() throws VelmoraException;

  public native String getDisplayString1() throws VelmoraException;

  public native String getDisplayString2(String locale) throws VelmoraException;

  public native void setFromDisplayString1(String text) throws VelmoraException;

  public native void setFromDisplayString2(String locale, String text) throws VelmoraException;

  public native void initNativeFromString1(VelmoraSession session, String text, String handlingSet)
      throws VelmoraException;

  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  public native boolean supportsVersioning1() throws VelmoraException;

  public native int countLevels1() throws VelmoraException;

  public native int countParts1() throws VelmoraException;

  public native AssetReferencePart getPart1(int index) throws VelmoraException;

  public native AssetReferencePart getPart2(GUID store) throws VelmoraException;

  public native Asset getAsset1(boolean transfer) throws VelmoraException;

  public native String getAsXML1() throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
