package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.Asset;
import com.orvan.velmora.GUID;
import com.orvan.velmora.NativeObject;
import com.orvan.velmora.VelmoraException;
import com.orvan.velmora.VelmoraSession;

/** An asset reference: the stored description of where an asset lives, in levels of parts, one part per asset store. */
public final class AssetReference extends NativeObject {
  // Made by the bridge.
  private AssetReference(long address) {
    super(address, AssetReference::release);
  }

  private AssetReference() {
    super(0, AssetReference::release);
  }

  private AssetReference(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new AssetReference(twin, address).finalizeNative1();
  }

  /**
   * A reference made from a file path or from its XML form.
   *
   * @param session the session
   * @param text the path, or the reference's XML text
   * @param handlingSet the asset-handling set, null for the default
   * @return the reference
   * @throws VelmoraException when no reference can be made of the text
   */
  public static AssetReference of(VelmoraSession session, String text, String handlingSet) throws VelmoraException {
    AssetReference reference = new AssetReference();
    reference.initNativeFromString1(session, text, handlingSet);
    reference.bound();
    return reference;
  }

  // Binds this object to a new reference made from a path or an XML text.
  private native void initNativeFromString1(VelmoraSession session, String text, String handlingSet)
      throws VelmoraException;

  /**
   * Whether the value holds anything.
   *
   * @return whether it does
   * @throws VelmoraException when the value is gone
   */
  public native boolean hasValue1() throws VelmoraException;

  /**
   * Empties the value.
   *
   * @throws VelmoraException when the value is gone
   */
  public native void clearValue1() throws VelmoraException;

  /**
   * The value as the system shows it.
   *
   * @return the text
   * @throws VelmoraException when the value is gone
   */
  public native String getDisplayString1() throws VelmoraException;

  /**
   * The value as the system shows it in a locale.
   *
   * @param locale the locale, null for the default
   * @return the text
   * @throws VelmoraException when the value is gone
   */
  public native String getDisplayString2(String locale) throws VelmoraException;

  /**
   * An asset reference cannot be set from a display text: always fails.
   *
   * @param text the text
   * @throws VelmoraException always
   */
  public native void setFromDisplayString1(String text) throws VelmoraException;

  /**
   * An asset reference cannot be set from a display text: always fails.
   *
   * @param locale the locale
   * @param text the text
   * @throws VelmoraException always
   */
  public native void setFromDisplayString2(String locale, String text) throws VelmoraException;

  /**
   * The reference's session.
   *
   * @return the session
   * @throws VelmoraException when it has none
   */
  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  /**
   * Whether the asset's store keeps versions.
   *
   * @return whether it does
   * @throws VelmoraException when the reference is gone
   */
  public native boolean supportsVersioning1() throws VelmoraException;

  /**
   * The number of levels.
   *
   * @return the number
   * @throws VelmoraException when the reference is gone
   */
  public native int countLevels1() throws VelmoraException;

  /**
   * The number of parts over all levels.
   *
   * @return the number
   * @throws VelmoraException when the reference is gone
   */
  public native int countParts1() throws VelmoraException;

  /**
   * One part.
   *
   * @param index the part, counted over all levels from 0
   * @return the part
   * @throws VelmoraException when there is no such part
   */
  public native AssetReferencePart getPart1(int index) throws VelmoraException;

  /**
   * The part of a store.
   *
   * @param store the asset store's GUID
   * @return the part
   * @throws VelmoraException when there is no such part
   */
  public native AssetReferencePart getPart2(GUID store) throws VelmoraException;

  /**
   * The asset the reference leads to.
   *
   * @param flag the resolving flag
   * @return the asset
   * @throws VelmoraException when it leads to none
   */
  public native Asset getAsset1(boolean flag) throws VelmoraException;

  /**
   * The reference's XML form.
   *
   * @return the text
   * @throws VelmoraException when the reference is gone
   */
  public native String getAsXML1() throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}
