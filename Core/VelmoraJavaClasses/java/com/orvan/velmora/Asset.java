package com.orvan.velmora;

import com.orvan.velmora.fieldvalue.AssetReference;
import com.orvan.velmora.utils.JPack;
import java.io.InputStream;
import java.util.Date;

/**
 * An asset of one of the asset stores: a file, a page of a document, an entry of an archive and the like; its data,
 * its name and dates, its sub-assets and its versions.
 */
public final class Asset extends NativeObject {
  // Made by the bridge.
  private Asset(long address) {
    super(address, Asset::release);
  }

  private Asset() {
    super(0, Asset::release);
  }

  private Asset(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new Asset(twin, address).finalizeNative1();
  }

  /**
   * The asset of a file path, or of the XML form of an asset reference.
   *
   * @param session the session, {@link VelmoraSession#local()} for a file of this machine
   * @param pathOrReference the path, or the reference's XML text
   * @param handlingSet the asset-handling set, null for the default
   * @return the asset
   * @throws VelmoraException when there is no such asset
   */
  public static Asset of(VelmoraSession session, String pathOrReference, String handlingSet)
      throws VelmoraException {
    Asset asset = new Asset();
    asset.initNativeFromString1(session, pathOrReference, handlingSet);
    asset.bound();
    return asset;
  }

  /**
   * Binds this object to the asset of a file path or of an asset reference's XML text.
   *
   * @param session the session
   * @param text the path, or the reference's XML text
   * @param handlingSet the asset-handling set, null for the default
   * @throws VelmoraException when there is no such asset
   */
  private native void initNativeFromString1(VelmoraSession session, String text, String handlingSet)
      throws VelmoraException;

  /**
   * The asset's session.
   *
   * @return the session
   * @throws VelmoraException when the asset is closed
   */
  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  /**
   * A new reference to the asset.
   *
   * @param handlingSet the asset-handling set, null for the default
   * @return the reference
   * @throws VelmoraException when it cannot be made
   */
  public native AssetReference newAssetReference1(String handlingSet) throws VelmoraException;

  /**
   * The asset's file path, or the XML form of its reference where it is no plain file.
   *
   * @return the text
   * @throws VelmoraException when it cannot be made
   */
  public native String getAsPathOrXMLAssetReference1() throws VelmoraException;

  /**
   * Replaces the asset's data with another's.
   *
   * @param source the asset whose data is copied
   * @throws VelmoraException when it cannot be copied
   */
  public native void copyFrom1(Asset source) throws VelmoraException;

  /**
   * Converts the asset.
   *
   * @param target where the result goes
   * @param converter the converter's class ID
   * @param parameters its parameters
   * @return the result
   * @throws VelmoraException when it cannot be converted
   */
  public native Asset convert1(Asset target, GUID converter, String parameters) throws VelmoraException;

  /**
   * The asset at a new location.
   *
   * @param location the new location
   * @param store the asset store's class ID
   * @return the asset there
   * @throws VelmoraException when there is none
   */
  public native Asset redirect1(String location, GUID store) throws VelmoraException;

  /**
   * Renames the asset and its side-car files.
   *
   * @param name the new name
   * @param makeUnique let the store pick a free name when it is taken
   * @throws VelmoraException when it cannot be renamed
   */
  public native void rename1(String name, boolean makeUnique) throws VelmoraException;

  /**
   * Deletes the asset from its store.
   *
   * @throws VelmoraException when it cannot be deleted
   */
  public native void deleteAsset1() throws VelmoraException;

  /**
   * The sub-asset of this container of that name.
   *
   * @param name the name
   * @return the sub-asset
   * @throws VelmoraException when there is none
   */
  public native Asset getSubAsset1(String name) throws VelmoraException;

  /**
   * Whether the asset holds sub-assets.
   *
   * @return whether it does
   * @throws VelmoraException when the asset is closed
   */
  public native boolean hasSubAssets1() throws VelmoraException;

  /**
   * The container's sub-assets.
   *
   * @return the collection
   * @throws VelmoraException when they cannot be listed
   */
  public native AssetCollection getSubAssets1() throws VelmoraException;

  /**
   * Makes a new sub-asset of this container from another asset.
   *
   * @param source the source asset
   * @return the new asset
   * @throws VelmoraException when it cannot be made
   */
  public native Asset createSubAsset1(Asset source) throws VelmoraException;

  /**
   * Makes a new sub-asset of this container from Java data, read during the call.
   *
   * @param name its name
   * @param extension its file-name extension, null for none
   * @param macType its Macintosh type, null for none
   * @param macCreator its Macintosh creator, null for none
   * @param created its creation date, null for none
   * @param modified its modification date, null for none
   * @param data its data, null for none
   * @param resource its resource data, null for none
   * @return the new asset
   * @throws VelmoraException when it cannot be made
   */
  public native Asset createSubAsset2(
      String name, String extension, String macType, String macCreator, Date created, Date modified, InputStream data, InputStream resource) throws VelmoraException;

  /**
   * Makes a new, empty container inside this one.
   *
   * @param name its name
   * @param created its creation date, null for none
   * @param modified its modification date, null for none
   * @return the new container
   * @throws VelmoraException when it cannot be made
   */
  public native Asset createSubContainerAsset1(String name, Date created, Date modified) throws VelmoraException;

  /**
   * Whether both objects denote the same asset in its store.
   *
   * @param other the other asset
   * @return whether they do
   * @throws VelmoraException when the other is missing
   */
  public native boolean isSameAsset1(Asset other) throws VelmoraException;

  /**
   * The path of an asset that is a file of a file system.
   *
   * @return the path
   * @throws VelmoraException when the asset is no file
   */
  public native String getFilePath1() throws VelmoraException;

  /**
   * The asset's name in its container.
   *
   * @return the name
   * @throws VelmoraException when the asset is closed
   */
  public native String getNameInContainer1() throws VelmoraException;

  /**
   * The asset's original name.
   *
   * @return the name
   * @throws VelmoraException when the asset is closed
   */
  public native String getOriginalName1() throws VelmoraException;

  /**
   * The asset's file-name extension.
   *
   * @return the extension
   * @throws VelmoraException when the asset is closed
   */
  public native String getFileNameExtension1() throws VelmoraException;

  /**
   * The asset's container.
   *
   * @return the container, null at the top of its store
   * @throws VelmoraException when the asset is closed
   */
  public native Asset getContainer1() throws VelmoraException;

  /**
   * The asset that holds this one's data, for an asset inside another.
   *
   * @return the host
   * @throws VelmoraException for other assets
   */
  public native Asset getHostAsset1() throws VelmoraException;

  /**
   * Whether the asset's store keeps versions.
   *
   * @return whether it does
   * @throws VelmoraException when the asset is closed
   */
  public native boolean supportsVersioning1() throws VelmoraException;

  /**
   * The asset's version numbers.
   *
   * @return the numbers, null when the store keeps no versions
   * @throws VelmoraException when they cannot be had
   */
  public native int[] getVersionNumbers1() throws VelmoraException;

  /**
   * Makes a version the one the asset shows.
   *
   * @param version the version
   * @return the version shown before, 0 when the store keeps no versions
   * @throws VelmoraException when it cannot be used
   */
  public native int useVersion1(int version) throws VelmoraException;

  /**
   * The check-in information of the version shown: 'Date', 'User', 'Comt', 'Pict'.
   *
   * @return the pack, null when the store keeps no versions
   * @throws VelmoraException when it cannot be had
   */
  public native JPack getVersionInformation1() throws VelmoraException;

  /**
   * Changes the check-in information of the version shown.
   *
   * @param date the date, null to keep it
   * @param user the user, null to keep it
   * @param comment the comment, null to keep it
   * @throws VelmoraException when it cannot be changed
   */
  public native void setVersionInformation1(Date date, String user, String comment) throws VelmoraException;

  /**
   * The asset's Macintosh file type.
   *
   * @return the type
   * @throws VelmoraException when the asset is closed
   */
  public native String getMacFileType1() throws VelmoraException;

  /**
   * The asset's Macintosh file creator.
   *
   * @return the creator
   * @throws VelmoraException when the asset is closed
   */
  public native String getMacFileCreator1() throws VelmoraException;

  /**
   * The asset's creation date.
   *
   * @return the date
   * @throws VelmoraException when the asset is closed
   */
  public native Date getCreationDate1() throws VelmoraException;

  /**
   * The asset's modification date.
   *
   * @return the date
   * @throws VelmoraException when the asset is closed
   */
  public native Date getModificationDate1() throws VelmoraException;

  /**
   * Whether the asset has data (a folder has none).
   *
   * @return whether it has
   * @throws VelmoraException when the asset is closed
   */
  public native boolean hasDataStream1() throws VelmoraException;

  /**
   * The asset's data, for reading.
   *
   * @return the stream
   * @throws VelmoraException when it cannot be opened
   */
  public native InputDataStream openInputDataStream1() throws VelmoraException;

  /**
   * The asset's resource data, for reading.
   *
   * @return the stream
   * @throws VelmoraException when it cannot be opened
   */
  public native InputDataStream openInputRsrcStream1() throws VelmoraException;

  /**
   * The asset's data, for writing.
   *
   * @return the stream
   * @throws VelmoraException when it cannot be opened
   */
  public native OutputDataStream openOutputDataStream1() throws VelmoraException;

  /**
   * The asset's resource data, for writing.
   *
   * @return the stream
   * @throws VelmoraException when it cannot be opened
   */
  public native OutputDataStream openOutputRsrcStream1() throws VelmoraException;

  /**
   * Asks the asset's store to show the asset in its container.
   *
   * @throws VelmoraException when it cannot
   */
  public native void showInContainer1() throws VelmoraException;

  /**
   * Makes the asset drop its session, item and store access; see also {@link #close()}.
   *
   * @throws VelmoraException when it cannot be closed
   */
  public native void close1() throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}
