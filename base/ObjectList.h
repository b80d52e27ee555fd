// CIdArray and CObjectList: the owning object list used throughout the model.
// A CObjectList keeps object pointers in insertion order, with a parallel
// array of 32-bit ids filled by Add(id, object) and a second id array that the
// list only empties. When it owns its objects, removing an object deletes it
// through CObject's virtual destructor. Lookups are linear. Not locked: the
// owner of a list guards it (see its header).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>
#include "framework/Object.h"

class CIdArray {
public:
  int GetSize() const { return static_cast<int>(m_ids.size()); }
  uint32_t GetAt(int index) const { return m_ids[static_cast<size_t>(index)]; }
  void Add(uint32_t id) { m_ids.push_back(id); }
  void RemoveAll() { m_ids.clear(); }

private:
  std::vector<uint32_t> m_ids;
};

class CObjectList : public CObject {
public:
  // > 0 moves the second object after the first.
  using Compare = std::function<int(CObject* first, CObject* second)>;

  explicit CObjectList(bool ownsObjects = false) : m_ownsObjects(ownsObjects) {}
  // A list holding that one object (no id is added).
  CObjectList(CObject* object, bool ownsObjects);
  ~CObjectList() override;
  CObjectList(const CObjectList&) = delete;
  CObjectList& operator=(const CObjectList&) = delete;

  void SetOwnsObjects(bool on) { m_ownsObjects = on; }
  bool OwnsObjects() const { return m_ownsObjects; }

  int GetSize() const { return static_cast<int>(m_objects.size()); }
  bool IsEmpty() const { return m_objects.empty(); }
  CObject* GetAt(int index) const { return m_objects[static_cast<size_t>(index)]; }
  CObject* operator[](int index) const { return GetAt(index); }
  auto begin() const { return m_objects.begin(); }
  auto end() const { return m_objects.end(); }

  // Appends the object alone, leaving the id arrays as they are.
  int Add(CObject* object);
  // Appends the id to the id array and the object to the list.
  int Add(uint32_t id, CObject* object);
  // Inserts or takes out an object by index without deleting anything.
  void InsertAt(int index, CObject* object);
  CObject* DetachAt(int index);

  // The id at that index, 0 outside the id array.
  uint32_t GetIdAt(int index) const;
  // The object at the first index whose id is id; null when none.
  CObject* FindById(uint32_t id) const;
  // Index of the pointer, -1 when absent.
  int IndexOf(const CObject* object) const;

  // Removes the first occurrence (deleting it when the list owns its
  // objects); 1 when it was in the list, else 0. Ids are not touched.
  int Remove(CObject* object);
  // Remove for every object of the other list; the number removed.
  int RemoveList(const CObjectList& other);
  // Empties the list (deleting the objects when it owns them) and both id
  // arrays.
  void RemoveAll();
  // Exchange sort, not stable; ids are not moved. Returns the swaps made.
  int Sort(const Compare& compare);

  // Deletes every non-null object whatever the owning flag, then empties the
  // list.
  void DeleteAllObjects();

  CIdArray& Ids() { return m_ids; }
  CIdArray& SecondIds() { return m_secondIds; }

private:
  std::vector<CObject*> m_objects;
  bool m_ownsObjects = false;
  CIdArray m_ids;
  CIdArray m_secondIds;
};

// Deletes every non-null object of the list through its virtual destructor,
// then empties the list.
void DeleteArrayObjects(CObjectList& list);
