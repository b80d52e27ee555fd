// Root of the program's polymorphic objects: records held in owning lists are
// deleted through this virtual destructor.
#pragma once

class CObject {
public:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
  virtual ~CObject() = default;
};
