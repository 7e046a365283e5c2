// CSlide: one slide of a presentation as the PowerPoint plug-in and the
// compound-document filter pass it around: its persistent slide ID and its
// position in the slide list (1 for the first slide). ID -1 with index -1
// stands for the presentation as a whole; ID 0 for a slide not yet in the
// presentation and for an empty access.

#ifndef CSLIDE_H
#define CSLIDE_H

struct CSlide {
  long long slideID = 0;
  long long slideIndex = 0;

  CSlide() = default;
  CSlide(long long id, long long index) : slideID(id), slideIndex(index) {}

  bool operator==(const CSlide&) const = default;
};

#endif  // CSLIDE_H
