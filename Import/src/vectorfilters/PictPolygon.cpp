// The polygons and regions of the picture renderer (MacPictPixmap.h): the
// points as read, in picture coordinates.

#include <new>

#include "MacPictPixmap.h"

int CPolygon::appendPoint(const tPictPoint& point) {
  try {
    m_points.push_back(point);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int CPolygon::closePolygon() {
  if (m_points.empty()) return 0;
  const tPictPoint first = m_points.front();
  return appendPoint(first);
}

int CPolygon::getIndPoint(u32 index, tPictPoint* point) const {
  if (index >= m_points.size()) return 0;
  *point = m_points[index];
  return 1;
}

u32 CPolygon::countPoints() const { return u32(m_points.size()); }

void CPolygon::reset() {
  m_points.clear();
  m_bounds = {};
}

void CPolygon::setBounds(const tPictRect& bounds) {
  reset();
  m_bounds = bounds;
}
