package com.orvan.velmora;

import java.lang.ref.Cleaner;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * An object of the API that stands for a native object of the system and owns one reference on it: a session, a
 * server connection, a catalog, a collection, an item, a value and so on.
 *
 * <p>Close it ({@link #close()}, or a try-with-resources block) once it is no longer needed: that releases its
 * reference at once, and every later call on it fails. Closing twice is harmless. An object that is never closed is
 * released after the garbage collector has found it unreachable, so that a program which forgets to close does not
 * keep native objects, nor what they hold on a server (a collection keeps its search results there), for as long as
 * it runs; but a collection released by the collector may be released late, so close what you can.
 *
 * <p>Objects that hold resources on a server (collections) are counted: when more of them are alive than before the
 * last collection of garbage, with some room, the garbage collector is asked to run, so that forgotten ones are
 * released before they pile up on the server.
 *
 * <p>Several Java objects may stand for one native object (each call that hands one out makes a new Java object with
 * a reference of its own); {@link #identity()} tells them apart from others. An object must not be closed while
 * another thread is inside one of its calls.
 *
 * <p>The system property {@code velmora.releaseOnCollect}, when {@code false}, keeps the native objects of unclosed
 * Java objects until the process ends: for a program that releases every object itself through the natives of its
 * class.
 */
public abstract class NativeObject implements AutoCloseable {
  /** Releases the reference that a collected or closed object held on its native object. */
  @FunctionalInterface
  protected interface Release {
    /**
     * Releases the reference on the native object at {@code address}, for an object that is gone or closed, through
     * a twin: a new object of the same class made with {@code twin}, which holds the address and calls its release
     * native.
     *
     * @param twin the mark of the twin's constructor
     * @param address the native object's address
     * @throws VelmoraException when the release fails
     */
    void release(Twin twin, long address) throws VelmoraException;
  }

  /** The mark of a twin's constructor (see {@link Release}), which only this class can give. */
  protected static final class Twin {
    private Twin() {}
  }

  /**
   * A count of the live objects of a kind that hold resources on a server, which asks the garbage collector to run
   * when it grows past a limit: the larger of a floor and twice what was alive after the last run.
   */
  protected static final class Budget {
    private final int floor;
    private final AtomicInteger live = new AtomicInteger();
    private volatile int limit;

    /**
     * A budget whose limit is never below {@code floor}.
     *
     * @param floor the least limit
     */
    public Budget(int floor) {
      this.floor = floor;
      this.limit = floor;
    }

    /**
     * The objects of the kind alive now.
     *
     * @return their number
     */
    public int live() {
      return live.get();
    }

    void take() {
      if (live.incrementAndGet() <= limit) return;
      synchronized (this) {
        if (live.get() <= limit) return;
        System.gc();
        // The collected objects are released on the Cleaner's thread; a short wait lets it.
        for (int wait = 0; wait < 100 && live.get() > floor; wait++) {
          try {
            Thread.sleep(2);
          } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            break;
          }
        }
        limit = Math.max(floor, 2 * live.get());
      }
    }

    void give() {
      live.decrementAndGet();
    }
  }

  private static final Twin TWIN = new Twin();
  private static final boolean RELEASE_ON_COLLECT =
      !"false".equalsIgnoreCase(System.getProperty("velmora.releaseOnCollect"));
  private static final Cleaner CLEANER = Cleaner.create(runnable -> {
    Thread thread = new Thread(runnable, "Velmora releases");
    thread.setDaemon(true);
    return thread;
  });

  // The native object's address, which the bridge reads and writes by this name; 0 when none is held.
  private long m_native;
  private final Release release;
  private final Budget budget;
  private Owned owned;
  private Cleaner.Cleanable cleanable;

  /**
   * An object that holds the native object at {@code address} (0: none yet) and owns one reference on it.
   *
   * @param address the native object's address, 0 for none
   * @param release how the class releases the reference
   */
  protected NativeObject(long address, Release release) {
    this(address, release, null);
  }

  /**
   * An object that holds the native object at {@code address} (0: none yet), counted in {@code budget}.
   *
   * @param address the native object's address, 0 for none
   * @param release how the class releases the reference
   * @param budget the count of the objects of its kind, or null
   */
  protected NativeObject(long address, Release release, Budget budget) {
    this.release = release;
    this.budget = budget;
    m_native = address;
    track();
  }

  /**
   * A twin, which holds {@code address} only to release it; it is never tracked.
   *
   * @param twin the mark that only this class gives
   * @param address the native object's address
   */
  protected NativeObject(Twin twin, long address) {
    if (twin == null) throw new NullPointerException("twin");
    release = null;
    budget = null;
    m_native = address;
  }

  /**
   * Starts tracking the native object that an initialising native has bound to this object since its construction,
   * so that closing or collecting this object releases it.
   */
  protected final synchronized void bound() {
    track();
  }

  private void track() {
    synchronized (this) {
      if (m_native == 0 || owned != null || release == null) return;
      owned = new Owned(m_native, release, budget);
      if (RELEASE_ON_COLLECT) cleanable = CLEANER.register(this, owned);
    }
    // Outside the lock: a collection of garbage releases objects of others.
    if (budget != null) budget.take();
  }

  /**
   * Runs {@code action} when this object is closed or collected, before its native object is released; the action
   * must not refer to this object. Does nothing for an object that holds no native object.
   *
   * @param action what to run
   */
  protected final synchronized void atRelease(Runnable action) {
    if (owned != null) owned.also.add(action);
  }

  /**
   * The identity by which the system's events name this object's native object: the same for every Java object of
   * one native object, and 0 once this object is closed.
   *
   * @return the identity, 0 when closed
   */
  public final synchronized long identity() {
    return m_native;
  }

  /**
   * Whether this object holds no native object (any more).
   *
   * @return whether it is closed
   */
  public final synchronized boolean isClosed() {
    return m_native == 0;
  }

  /** Releases the native object at once; every later call on this object fails. Closing twice does nothing. */
  @Override
  public void close() {
    final Owned held;
    final Cleaner.Cleanable registered;
    final boolean releasedElsewhere;
    synchronized (this) {
      held = owned;
      registered = cleanable;
      releasedElsewhere = m_native == 0;
      m_native = 0;
      owned = null;
      cleanable = null;
    }
    if (held == null) return;
    // The release native of the class, called on this object through the bridge, has already given the
    // reference back: the twin must not give it twice.
    if (releasedElsewhere) held.disarm();
    if (registered != null) {
      registered.clean();
    } else {
      held.run();
    }
  }

  /** The reference of one object, given back once: by a close or after the collector found the object gone. */
  private static final class Owned implements Runnable {
    private long address;
    private final Release release;
    private final Budget budget;
    private final List<Runnable> also = new CopyOnWriteArrayList<>();

    Owned(long address, Release release, Budget budget) {
      this.address = address;
      this.release = release;
      this.budget = budget;
    }

    synchronized void disarm() {
      if (address != 0 && budget != null) budget.give();
      address = 0;
    }

    @Override
    public void run() {
      for (Runnable action : also) {
        try {
          action.run();
        } catch (RuntimeException e) {
          // An action's failure must not keep the native object from its release.
        }
      }
      final long taken;
      synchronized (this) {
        taken = address;
        address = 0;
      }
      if (taken == 0) return;
      if (budget != null) budget.give();
      try {
        release.release(TWIN, taken);
      } catch (VelmoraException | RuntimeException e) {
        // Nobody waits for a release to tell its failure to: the native object stays, as it would without one.
      }
    }
  }
}
