package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.GUID;
import com.orvan.velmora.VelmoraException;

/** The tests' stand-in for the Java API's part class: its address field and its natives. */
public class AssetReferencePart {
  public long m_native;

  public AssetReferencePart(long address) {
    m_native = address;
  }

  public native GUID getAssetStorageUID1() throws VelmoraException;

  public native byte[] getBinaryData1() throws VelmoraException;

  public native void setBinaryData1(byte[] data) throws VelmoraException;

  public native int getLevel1() throws VelmoraException;

  public native String getName1() throws VelmoraException;

  public native String getDisplayString1() throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
