package com.orvan.velmora;

import java.io.File;
import java.net.URISyntaxException;
import java.security.CodeSource;

/**
 * The start and stop of the system inside a Java program, and its process-wide settings.
 *
 * <p>A program starts the system once, before any other call of the API, with the installation folder (the folder
 * that holds {@code bin}, {@code lib} and {@code conf}):
 *
 * <pre>{@code
 * Velmora.start("/opt/velmora");   // or Velmora.start() when velmora.jar lies in the installation's lib
 * }</pre>
 *
 * <p>The bridge library ({@code lib/libVelmoraJC.so} of the installation) is loaded when this class is first used:
 * from the installation named by the system property {@code velmora.home} when that is set, else from
 * {@code java.library.path}, else from the folder of {@code velmora.jar} itself.
 */
public final class Velmora {
  private static final String LIBRARY = "VelmoraJC";
  private static final String LIBRARY_FILE = "lib" + LIBRARY + ".so";
  private static final Throwable NOT_LOADED = loadBridge();

  private Velmora() {}

  // Loads the bridge; the failure of the last way tried, or null.
  private static Throwable loadBridge() {
    String home = System.getProperty("velmora.home");
    try {
      if (home != null) {
        System.load(new File(new File(home, "lib"), LIBRARY_FILE).getAbsolutePath());
        return null;
      }
      System.loadLibrary(LIBRARY);
      return null;
    } catch (UnsatisfiedLinkError notOnPath) {
      File beside = jarFolder();
      if (home != null || beside == null) return notOnPath;
      try {
        System.load(new File(beside, LIBRARY_FILE).getAbsolutePath());
        return null;
      } catch (UnsatisfiedLinkError notBeside) {
        return notBeside;
      }
    }
  }

  // The folder that holds velmora.jar, or null when this class comes from elsewhere.
  private static File jarFolder() {
    CodeSource source = Velmora.class.getProtectionDomain().getCodeSource();
    if (source == null || source.getLocation() == null) return null;
    try {
      File jar = new File(source.getLocation().toURI());
      return jar.isFile() ? jar.getParentFile() : null;
    } catch (URISyntaxException | IllegalArgumentException e) {
      return null;
    }
  }

  /**
   * The installation that holds {@code velmora.jar}: the folder above the jar's {@code lib} folder.
   *
   * @return the folder, or null when this class was not loaded from a jar in an installation's {@code lib}
   */
  public static String installationFolder() {
    File lib = jarFolder();
    return lib != null && lib.getName().equals("lib") && lib.getParentFile() != null
        ? lib.getParentFile().getAbsolutePath()
        : null;
  }

  /**
   * Starts the system with the installation named by the system property {@code velmora.home}, else the one that
   * holds {@code velmora.jar} (see {@link #installationFolder()}).
   *
   * @throws IllegalStateException when there is no installation to start with, or the system does not start
   */
  public static void start() {
    String home = System.getProperty("velmora.home", installationFolder());
    if (home == null) {
      throw new IllegalStateException("velmora.jar lies in no installation's lib folder, and velmora.home is not set");
    }
    start(home);
  }

  /**
   * Starts the system with the given installation folder; a later start in the same process keeps the first
   * folder.
   *
   * @param home the installation folder
   * @throws IllegalStateException when the bridge cannot be loaded or the system does not start
   */
  public static void start(String home) {
    if (NOT_LOADED != null) {
      throw new IllegalStateException("the bridge " + LIBRARY_FILE + " cannot be loaded: " + NOT_LOADED.getMessage(),
          NOT_LOADED);
    }
    VelmoraStart1(home);
    // The start reports nothing itself: a session of a system that did not start says so.
    VelmoraSession.local().close();
  }

  /** Stops the system; a later {@link #start(String)} starts it again. */
  public static void stop() {
    VelmoraStop1();
  }

  /**
   * Starts the system: the native start, which reports no failure (a later session creation does).
   *
   * @param home the installation folder, or null for the environment variable {@code VELMORAJC_HOME} (else the
   *     current folder)
   */
  public static native void VelmoraStart1(String home);

  /** Stops the system's class library; the base library and the registrations stay. */
  public static native void VelmoraStop1();

  /**
   * The module's default language identifier.
   *
   * @return the identifier
   */
  public static native int getLanguageID();

  /**
   * The text of one of the query language's tokens.
   *
   * @param token the token's number, 0 to 19
   * @return the text
   * @throws VelmoraException for another number
   */
  public static native String findToken(int token) throws VelmoraException;

  /**
   * Sets the largest number of worker processes.
   *
   * @param count 0 to 1000
   * @throws VelmoraException for another number
   */
  public static native void setMaxTools(int count) throws VelmoraException;

  /**
   * Sets the read time-out of the worker processes' channels.
   *
   * @param milliseconds 1000 to 86400000
   * @throws VelmoraException for another number
   */
  public static native void setToolTimeout(int milliseconds) throws VelmoraException;

  /**
   * Sets after how many Java objects made by the bridge a garbage collection is asked for.
   *
   * @param threshold the number, 0 for never
   */
  public static native void setAutomaticGarbageCollection(int threshold);

  /** Asks for one garbage collection. */
  public static native void requestGarbageCollection1();

  /**
   * Sets the least time between two garbage collections that the bridge asks for.
   *
   * @param seconds the time, 0 for never
   */
  public static native void setAutomaticGarbageCollectionInterval1(int seconds);

  /**
   * The numeric code of a query-language token.
   *
   * @param text the token's text
   * @return the code, -1 when the text is no token
   * @throws VelmoraException when the text cannot be converted
   */
  public static native int getTokenID1(String text) throws VelmoraException;
}
