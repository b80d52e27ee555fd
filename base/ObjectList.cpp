/*
 * Keeps object pointers in a vector with two id arrays beside it, and only Add(id, object) grows
 * both the objects and the ids. Removal, insertion and sorting move objects without touching ids,
 * so the two orders can drift apart. Remove and RemoveAll delete only when the list owns its
 * objects, while DeleteAllObjects deletes whatever the flag says.
 */
#include "base/ObjectList.h"

#include <utility>

CObjectList::CObjectList(CObject* object, bool ownsObjects) : m_ownsObjects(ownsObjects) {
  m_objects.push_back(object);
}

CObjectList::~CObjectList() {
  RemoveAll();
}

int CObjectList::Add(CObject* object) {
  m_objects.push_back(object);
  return GetSize() - 1;
}

int CObjectList::Add(uint32_t id, CObject* object) {
  m_ids.Add(id);
  return Add(object);
}

void CObjectList::InsertAt(int index, CObject* object) {
  m_objects.insert(m_objects.begin() + index, object);
}

CObject* CObjectList::DetachAt(int index) {
  CObject* object = GetAt(index);
  m_objects.erase(m_objects.begin() + index);
  return object;
}

uint32_t CObjectList::GetIdAt(int index) const {
  if (index < 0 || index >= m_ids.GetSize()) return 0;
  return m_ids.GetAt(index);
}

CObject* CObjectList::FindById(uint32_t id) const {
  // Only indices that exist in both arrays are searched, since Remove and InsertAt change the
  // object count but not the id count.
  const int count = m_ids.GetSize() < GetSize() ? m_ids.GetSize() : GetSize();
  for (int i = 0; i < count; ++i) {
    if (m_ids.GetAt(i) == id) return GetAt(i);
  }
  return nullptr;
}

int CObjectList::IndexOf(const CObject* object) const {
  for (int i = 0; i < GetSize(); ++i) {
    if (GetAt(i) == object) return i;
  }
  return -1;
}

int CObjectList::Remove(CObject* object) {
  const int index = IndexOf(object);
  if (index < 0) return 0;
  DetachAt(index);
  if (m_ownsObjects) delete object;
  return 1;
}

int CObjectList::RemoveList(const CObjectList& other) {
  int removed = 0;
  // Each call removes one first occurrence here, so an object listed twice in the other list is
  // removed twice, and once if it appears here once.
  for (CObject* object : other) removed += Remove(object);
  return removed;
}

void CObjectList::RemoveAll() {
  // Swapping out first leaves this list empty before any destructor runs, so a destructor that
  // reaches back into the list finds no deleted pointers in it.
  std::vector<CObject*> objects;
  objects.swap(m_objects);
  if (m_ownsObjects) {
    for (CObject* object : objects) delete object;
  }
  m_ids.RemoveAll();
  m_secondIds.RemoveAll();
}

int CObjectList::Sort(const Compare& compare) {
  int swaps = 0;
  const int count = GetSize();
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (compare(m_objects[static_cast<size_t>(i)], m_objects[static_cast<size_t>(j)]) > 0) {
        std::swap(m_objects[static_cast<size_t>(i)], m_objects[static_cast<size_t>(j)]);
        ++swaps;
      }
    }
  }
  return swaps;
}

void CObjectList::DeleteAllObjects() {
  std::vector<CObject*> objects;
  objects.swap(m_objects);
  for (CObject* object : objects) delete object;
}

void DeleteArrayObjects(CObjectList& list) {
  list.DeleteAllObjects();
}
