package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.GUID;
import com.orvan.velmora.NativeObject;
import com.orvan.velmora.VelmoraException;

/** One part of an asset reference: an asset store's GUID, the level, and the store's own reference bytes. */
public final class AssetReferencePart extends NativeObject {
  // Made by the bridge.
  private AssetReferencePart(long address) {
    super(address, AssetReferencePart::release);
  }

  private AssetReferencePart(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new AssetReferencePart(twin, address).finalizeNative1();
  }

  /**
   * The GUID of the part's asset store.
   *
   * @return the GUID
   * @throws VelmoraException when the part is gone
   */
  public native GUID getAssetStorageUID1() throws VelmoraException;

  /**
   * The store's own reference bytes.
   *
   * @return the bytes
   * @throws VelmoraException when the part is gone
   */
  public native byte[] getBinaryData1() throws VelmoraException;

  /**
   * Sets the store's reference bytes.
   *
   * @param data the bytes
   * @throws VelmoraException when they cannot be set
   */
  public native void setBinaryData1(byte[] data) throws VelmoraException;

  /**
   * The part's level.
   *
   * @return the level
   * @throws VelmoraException when the part is gone
   */
  public native int getLevel1() throws VelmoraException;

  /**
   * The part's name.
   *
   * @return the name
   * @throws VelmoraException when the part is gone
   */
  public native String getName1() throws VelmoraException;

  /**
   * The part as the system shows it.
   *
   * @return the text
   * @throws VelmoraException when the part is gone
   */
  public native String getDisplayString1() throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}
