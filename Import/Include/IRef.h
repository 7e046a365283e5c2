// IRef: a plain counted reference, AddRef and Release in the first two
// slots, through which the class library hands out and holds objects whose
// kind the holder does not need to know (a listener's context, a parent).

#ifndef I_REF_H
#define I_REF_H

class IRef {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;

 protected:
  ~IRef() = default;
};

#endif  // I_REF_H
