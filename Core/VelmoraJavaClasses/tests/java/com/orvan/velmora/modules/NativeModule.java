package com.orvan.velmora.modules;

import com.orvan.velmora.Asset;
import com.orvan.velmora.AssetCollection;
import com.orvan.velmora.FieldListEntry;
import com.orvan.velmora.GUID;
import com.orvan.velmora.Item;
import com.orvan.velmora.MultiRecordItemCollection;
import com.orvan.velmora.VelmoraException;
import com.orvan.velmora.VelmoraSession;
import com.orvan.velmora.utils.JPack;

/** The tests' stand-in for the Java API's native module: its address field and the natives. */
public final class NativeModule {
  public long m_native;

  public NativeModule(long address) {
    m_native = address;
  }

  public native void finalizeNative1() throws VelmoraException;

  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  public native GUID getGUID1() throws VelmoraException;

  public native String getName1(int kind) throws VelmoraException;

  public native boolean supportsType1(int type) throws VelmoraException;

  public native void showAboutDialog1() throws VelmoraException;

  public native boolean hasPreferencesDialog1(VelmoraSession session) throws VelmoraException;

  public native JPack showPreferencesDialog1(VelmoraSession session, JPack preferences) throws VelmoraException;

  public native boolean hasFormatPreferencesDialog1(VelmoraSession session, JPack preferences, int format)
      throws VelmoraException;

  public native JPack showFormatPreferencesDialog1(VelmoraSession session, JPack preferences, int format)
      throws VelmoraException;

  public native boolean canBrowseForAsset1(VelmoraSession session, boolean first, boolean second)
      throws VelmoraException;

  public native byte[] createAssetReferenceData1(VelmoraSession session, Asset asset) throws VelmoraException;

  public native boolean hasParametersDialog1(VelmoraSession session) throws VelmoraException;

  public native JPack showParametersDialog1(VelmoraSession session, JPack parameters, MultiRecordItemCollection records)
      throws VelmoraException;

  public native Asset resolveAssetReferenceData1(VelmoraSession session, byte[] reference, boolean allowUI,
      Asset container) throws VelmoraException;

  public native boolean isMetadataAsset1(VelmoraSession session, Asset asset) throws VelmoraException;

  public native Asset getMetadataAsset1(VelmoraSession session, Asset asset) throws VelmoraException;

  public native Asset browseForAsset1(VelmoraSession session, boolean first, boolean second, String prompt,
      String startName) throws VelmoraException;

  public native boolean isValidExclusiveAssetReference1(VelmoraSession session, byte[] reference, String catalog)
      throws VelmoraException;

  public native String getStreamingServerURL1(Item item, String server, int port, String path, int flags)
      throws VelmoraException;

  public native FieldListEntry[] getAvailableRecordFields1() throws VelmoraException;

  public native FieldListEntry[] getAvailableCategoryFields1() throws VelmoraException;

  public native Asset packageAssets1(AssetCollection assets, Asset target, String parameters)
      throws VelmoraException;
}
