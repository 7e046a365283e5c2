// CPageListLink: membership of a cached page in one of the global cache's
// circular, doubly linked lists (CGlobalCache.h). An unlinked link points to
// itself in both directions; a list's head is a link of its own that
// belongs to no page. Only the global cache changes links, under its lock.

#ifndef CPAGE_LIST_LINK_H
#define CPAGE_LIST_LINK_H

class CPageListLink {
 public:
  CPageListLink() : m_next(this), m_previous(this) {}
  CPageListLink(const CPageListLink&) = delete;
  CPageListLink& operator=(const CPageListLink&) = delete;

  int isLinked() const { return m_next != this ? 1 : 0; }

 private:
  friend class CGlobalCache;

  void unlink() {
    m_previous->m_next = m_next;
    m_next->m_previous = m_previous;
    m_next = m_previous = this;
  }
  // REQUIRES: this link is unlinked.
  void insertAfter(CPageListLink* at) {
    m_previous = at;
    m_next = at->m_next;
    at->m_next->m_previous = this;
    at->m_next = this;
  }

  CPageListLink* m_next;
  CPageListLink* m_previous;
};

#endif  // CPAGE_LIST_LINK_H
