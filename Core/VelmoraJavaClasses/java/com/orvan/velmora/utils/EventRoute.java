package com.orvan.velmora.utils;

import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.function.Consumer;

/**
 * The listeners of one kind of the system's events: those that hear every event, and those that hear the events of
 * one source, the {@linkplain com.orvan.velmora.NativeObject#identity() identity} that each event names. Events
 * arrive on the system's own threads, often several at once; listeners are called on them.
 *
 * @param <L> the listener interface
 */
public final class EventRoute<L> {
  private final List<L> everyone = new CopyOnWriteArrayList<>();
  private final Map<Long, List<L>> bySource = new ConcurrentHashMap<>();

  /** A route without listeners. */
  public EventRoute() {}

  /**
   * Adds a listener of every event.
   *
   * @param listener the listener
   */
  public void addForAll(L listener) {
    everyone.add(listener);
  }

  /**
   * Removes a listener of every event.
   *
   * @param listener the listener
   */
  public void removeForAll(L listener) {
    everyone.remove(listener);
  }

  /**
   * Adds a listener of the events of one source.
   *
   * @param source the source's identity
   * @param listener the listener
   */
  public void add(long source, L listener) {
    bySource.computeIfAbsent(source, key -> new CopyOnWriteArrayList<>()).add(listener);
  }

  /**
   * Removes a listener of the events of one source.
   *
   * @param source the source's identity
   * @param listener the listener
   */
  public void remove(long source, L listener) {
    bySource.computeIfPresent(source, (key, listeners) -> {
      listeners.remove(listener);
      return listeners.isEmpty() ? null : listeners;
    });
  }

  /**
   * Hands an event to every listener of all events and then to the listeners of its source. A listener that throws
   * does not keep the others from the event; the first exception is thrown again once all have had it, so that the
   * system records it.
   *
   * @param source the identity the event names
   * @param event what each listener is called with
   */
  public void deliver(long source, Consumer<L> event) {
    RuntimeException first = deliverTo(everyone, event, null);
    List<L> own = bySource.get(source);
    if (own != null) first = deliverTo(own, event, first);
    if (first != null) throw first;
  }

  private RuntimeException deliverTo(List<L> listeners, Consumer<L> event, RuntimeException first) {
    for (L listener : listeners) {
      try {
        event.accept(listener);
      } catch (RuntimeException e) {
        if (first == null) first = e;
      }
    }
    return first;
  }
}
