package com.orvan.velmora;

import java.util.ArrayList;
import java.util.List;

/** A list of assets: the sub-assets of a container, the results of an asset action, or one made from Java. */
public final class AssetCollection extends NativeObject {
  // Made by the bridge.
  private AssetCollection(long address) {
    super(address, AssetCollection::release);
  }

  private AssetCollection(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new AssetCollection(twin, address).finalizeNative1();
  }

  /**
   * The assets, in the collection's order; the caller closes them.
   *
   * @return the assets
   * @throws VelmoraException when the collection cannot be walked
   */
  public List<Asset> toList() throws VelmoraException {
    List<Asset> assets = new ArrayList<>();
    try (Iterator walk = iterator1()) {
      while (walk.hasNext1()) assets.add(walk.next1());
    }
    return assets;
  }

  /**
   * A new collection of assets, in array order, on the session of the first (an empty one on the local session).
   *
   * @param assets the assets
   * @return the collection
   * @throws VelmoraException when an element is null or closed
   */
  public static native AssetCollection create1(Asset[] assets) throws VelmoraException;

  /**
   * Empties the collection; an iterator made before still walks the assets it started with.
   *
   * @throws VelmoraException when it cannot be closed
   */
  public native void close1() throws VelmoraException;

  /**
   * The collection's session.
   *
   * @return the session
   * @throws VelmoraException when the collection is closed
   */
  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  /**
   * A new walk over the assets, before the first.
   *
   * @return the iterator
   * @throws VelmoraException when the collection is closed
   */
  public native Iterator iterator1() throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;

  /** A walk over a collection's assets, as the collection was when the walk was made. */
  public static final class Iterator extends NativeObject {
    // Made by the bridge.
    private Iterator(long address) {
      super(address, Iterator::release);
    }

    private Iterator(Twin twin, long address) {
      super(twin, address);
    }

    private static void release(Twin twin, long address) throws VelmoraException {
      new Iterator(twin, address).finalizeNative1();
    }

    /**
     * Whether assets remain.
     *
     * @return whether they do
     * @throws VelmoraException when the walk is gone
     */
    public native boolean hasNext1() throws VelmoraException;

    /**
     * The next asset.
     *
     * @return the asset
     * @throws VelmoraException past the last asset
     */
    public native Asset next1() throws VelmoraException;

    private native void finalizeNative1() throws VelmoraException;
  }
}
