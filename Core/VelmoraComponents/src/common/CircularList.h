// CCircularList<T>: the links that make objects of T a ring, each linking
// to the next and the previous; a lone object links to itself. T derives
// from CCircularList<T>. Destroying a member takes it out of its ring.

#ifndef CIRCULAR_LIST_H
#define CIRCULAR_LIST_H

template <class T>
class CCircularList {
 public:
  CCircularList() : m_next(this), m_previous(this) {}
  ~CCircularList() { unlink(); }
  CCircularList(const CCircularList&) = delete;
  CCircularList& operator=(const CCircularList&) = delete;

  // Puts `member`, alone in its ring, into this ring just before this one.
  void linkBefore(CCircularList* member) {
    member->m_next = this;
    member->m_previous = m_previous;
    m_previous->m_next = member;
    m_previous = member;
  }
  // Leaves the ring; this one is then alone.
  void unlink() {
    m_previous->m_next = m_next;
    m_next->m_previous = m_previous;
    m_next = m_previous = this;
  }
  T* next() const { return static_cast<T*>(m_next); }
  T* previous() const { return static_cast<T*>(m_previous); }

 private:
  CCircularList* m_next;
  CCircularList* m_previous;
};

#endif  // CIRCULAR_LIST_H
