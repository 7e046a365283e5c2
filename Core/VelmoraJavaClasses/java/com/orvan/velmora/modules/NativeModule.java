package com.orvan.velmora.modules;

import com.orvan.velmora.Asset;
import com.orvan.velmora.AssetCollection;
import com.orvan.velmora.FieldListEntry;
import com.orvan.velmora.GUID;
import com.orvan.velmora.Item;
import com.orvan.velmora.MultiRecordItemCollection;
import com.orvan.velmora.NativeObject;
import com.orvan.velmora.VelmoraException;
import com.orvan.velmora.VelmoraSession;
import com.orvan.velmora.utils.JPack;

/**
 * One opened native module: its name and types, its dialogs (shown only in a process with a user interface),
 * asset references, metadata side assets, streaming URLs, the fields it fills and its packaging of assets. Where a
 * call takes a session, null passes none.
 */
public final class NativeModule extends NativeObject {
  // Made by the bridge.
  private NativeModule(long address) {
    super(address, NativeModule::release);
  }

  private NativeModule(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new NativeModule(twin, address).finalizeNative1();
  }

  private native void finalizeNative1() throws VelmoraException;

  /**
   * The module's session.
   *
   * @return the session
   * @throws VelmoraException when it has none
   */
  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  /**
   * The module's GUID.
   *
   * @return the GUID
   * @throws VelmoraException when the module is gone
   */
  public native GUID getGUID1() throws VelmoraException;

  /**
   * The module's name.
   *
   * @param kind which name
   * @return the name
   * @throws VelmoraException when it has none of that kind
   */
  public native String getName1(int kind) throws VelmoraException;

  /**
   * Whether the module supports a type.
   *
   * @param type the type code
   * @return whether it does
   * @throws VelmoraException when the module is gone
   */
  public native boolean supportsType1(int type) throws VelmoraException;

  /**
   * Shows the module's about dialog.
   *
   * @throws VelmoraException when the module is gone
   */
  public native void showAboutDialog1() throws VelmoraException;

  /**
   * Whether the module has a preferences dialog.
   *
   * @param session the session
   * @return whether it has
   * @throws VelmoraException when the module is gone
   */
  public native boolean hasPreferencesDialog1(VelmoraSession session) throws VelmoraException;

  /**
   * Shows the module's preferences dialog.
   *
   * @param session the session
   * @param preferences the preferences
   * @return the new preferences, null when there are none
   * @throws VelmoraException when the dialog fails
   */
  public native JPack showPreferencesDialog1(VelmoraSession session, JPack preferences) throws VelmoraException;

  /**
   * Whether the module has a dialog for a format's preferences.
   *
   * @param session the session
   * @param preferences the preferences
   * @param format the format's index
   * @return whether it has
   * @throws VelmoraException when the module is gone
   */
  public native boolean hasFormatPreferencesDialog1(VelmoraSession session, JPack preferences, int format)
      throws VelmoraException;

  /**
   * Shows the dialog of a format's preferences.
   *
   * @param session the session
   * @param preferences the preferences
   * @param format the format's index
   * @return the new preferences, null when there are none
   * @throws VelmoraException when the dialog fails
   */
  public native JPack showFormatPreferencesDialog1(VelmoraSession session, JPack preferences, int format)
      throws VelmoraException;

  /**
   * Whether the module can browse for an asset.
   *
   * @param session the session
   * @param first the module's first flag
   * @param second its second flag
   * @return whether it can
   * @throws VelmoraException when the module is gone
   */
  public native boolean canBrowseForAsset1(VelmoraSession session, boolean first, boolean second)
      throws VelmoraException;

  /**
   * The module's reference bytes of an asset.
   *
   * @param session the session
   * @param asset the asset
   * @return the bytes
   * @throws VelmoraException when it cannot make them
   */
  public native byte[] createAssetReferenceData1(VelmoraSession session, Asset asset) throws VelmoraException;

  /**
   * Whether the module has a parameters dialog.
   *
   * @param session the session
   * @return whether it has
   * @throws VelmoraException when the module is gone
   */
  public native boolean hasParametersDialog1(VelmoraSession session) throws VelmoraException;

  /**
   * Shows the module's parameters dialog.
   *
   * @param session the session
   * @param parameters the parameters
   * @param records the records they are for, or null
   * @return the new parameters, null when there are none
   * @throws VelmoraException when the arguments are wrong
   */
  public native JPack showParametersDialog1(
      VelmoraSession session, JPack parameters, MultiRecordItemCollection records) throws VelmoraException;

  /**
   * The asset of the module's reference bytes.
   *
   * @param session the session
   * @param reference the reference bytes
   * @param allowUI whether the module may ask the user
   * @param container the container, or null
   * @return the asset, null when there is none
   * @throws VelmoraException when the bytes cannot be read
   */
  public native Asset resolveAssetReferenceData1(
      VelmoraSession session, byte[] reference, boolean allowUI, Asset container) throws VelmoraException;

  /**
   * Whether an asset is a metadata side asset.
   *
   * @param session the session
   * @param asset the asset
   * @return whether it is
   * @throws VelmoraException when it cannot be told
   */
  public native boolean isMetadataAsset1(VelmoraSession session, Asset asset) throws VelmoraException;

  /**
   * The metadata side asset of an asset.
   *
   * @param session the session
   * @param asset the asset
   * @return the side asset, null when there is none
   * @throws VelmoraException when the arguments are missing
   */
  public native Asset getMetadataAsset1(VelmoraSession session, Asset asset) throws VelmoraException;

  /**
   * Lets the user browse for an asset.
   *
   * @param session the session
   * @param first the module's first flag
   * @param second its second flag
   * @param prompt the first text
   * @param startName the second text
   * @return the asset, null when none was chosen
   * @throws VelmoraException when browsing fails
   */
  public native Asset browseForAsset1(
      VelmoraSession session, boolean first, boolean second, String prompt, String startName) throws VelmoraException;

  /**
   * Whether reference bytes are valid for exclusive use.
   *
   * @param session the session
   * @param reference the reference bytes
   * @param catalog a name, null for none
   * @return whether they are
   * @throws VelmoraException when they cannot be checked
   */
  public native boolean isValidExclusiveAssetReference1(VelmoraSession session, byte[] reference, String catalog)
      throws VelmoraException;

  /**
   * The streaming URL of an item's asset.
   *
   * @param item the item
   * @param server the first text
   * @param port the first number
   * @param path the second text
   * @param flags the second number
   * @return the URL
   * @throws VelmoraException when there is none
   */
  public native String getStreamingServerURL1(Item item, String server, int port, String path, int flags)
      throws VelmoraException;

  /**
   * The record fields the module fills.
   *
   * @return the fields
   * @throws VelmoraException when they cannot be had
   */
  public native FieldListEntry[] getAvailableRecordFields1() throws VelmoraException;

  /**
   * The category fields the module fills.
   *
   * @return the fields
   * @throws VelmoraException when they cannot be had
   */
  public native FieldListEntry[] getAvailableCategoryFields1() throws VelmoraException;

  /**
   * Packs assets into one.
   *
   * @param assets the assets
   * @param target where the package goes
   * @param parameters the parameters
   * @return the package
   * @throws VelmoraException when they cannot be packed
   */
  public native Asset packageAssets1(AssetCollection assets, Asset target, String parameters) throws VelmoraException;
}
