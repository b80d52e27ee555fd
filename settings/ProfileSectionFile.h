// CProfileSectionFile: rewrites one INI section as a whole new file and puts
// it in place of the old one in a single step, so that a list saved while the
// program dies is either the old list or the new one, never a mix. Used for
// the sections that have a file of their own ("Favorites", "Scheduled",
// "BlockedSellers"): whatever else the old file held is dropped.
//
// Values are written in the INI store's own forms (a long text or one with a
// line break in the struct form with its "<key>_Size"), so the store reads
// the new file as if it had written it. Commit puts the file in place under
// the INI store's lock, as every writer of a settings file does. The caller
// holds the lock that guards the list (lock #5 for the settings' lists); one
// thread uses an object.
#pragma once
#include <map>
#include <utility>
#include <vector>
#include <string>

#include "settings/ProfileSink.h"

class CProfileSectionFile : public CProfileSink {
public:
  // Prepares the new content of the section's INI file (in memory). IsOpen()
  // is false when the INI store has no folder.
  explicit CProfileSectionFile(const char* section);
  // Without Commit nothing is written.
  ~CProfileSectionFile() override;
  CProfileSectionFile(const CProfileSectionFile&) = delete;
  CProfileSectionFile& operator=(const CProfileSectionFile&) = delete;

  bool IsOpen() const { return !m_target.empty(); }

  int WriteInt(const char* key, int value) override;
  int WriteString(const char* key, const char* text) override;
  // Copies into element `index` of the new file the value of the element
  // that MapOldIndex names for it in the old file; nothing when none.
  int KeepStringIdx(const char* stem, int index) override;
  // The list element `newIndex` was element `oldIndex` of the stored list.
  void MapOldIndex(int newIndex, int oldIndex) { m_oldIndex[newIndex] = oldIndex; }

  // Replaces the section's file with the new one. Returns 1, or 0 when any
  // write failed or the file could not be replaced (the old file then stays
  // as it was).
  int Commit();

  const std::string& GetTargetPath() const { return m_target; }

private:
  std::string m_section;
  std::string m_target;
  // The new file's content until Commit writes it.
  std::string m_text;
  std::map<int, int> m_oldIndex;
  bool m_failed = false;
  bool m_committed = false;
};

// Writes data into a new file beside path and then puts it in place of path
// in one step, as ReplaceProfileFile does. Returns 1 (also when kept for a
// CSectionFilesLater, or held by a later copy of the whole file), or 0 when
// it was not written (path unchanged).
int ReplaceFileAtomically(const std::string& path, const std::string& data);

// CSectionFilesLater: while one is open on a thread, that thread's section
// files and other whole files (ReplaceFileAtomically) are not written at
// once (the call then answers 1 for a file whose content was made) but
// kept, whole, until Write: so a save that makes them
// under the lock of its lists writes them after letting that lock go. The
// destructor writes what Write did not. Lives on the stack of one thread;
// they do not nest (an inner one keeps nothing).
class CSectionFilesLater {
public:
  CSectionFilesLater();
  ~CSectionFilesLater();
  CSectionFilesLater(const CSectionFilesLater&) = delete;
  CSectionFilesLater& operator=(const CSectionFilesLater&) = delete;

  // Writes every kept file: 1 when all are on disk (put in place, or held
  // by a later copy of the whole file), else 0: a file that failed is as
  // it was, and one held back because a later copy wrote values of it is
  // not written (HeldBack). Later calls answer 1.
  int Write();
  // After Write: whether a file could not be written, and whether one was
  // held back (its list is to be written again from a fresh copy).
  bool Failed() const { return m_failed; }
  bool HeldBack() const { return m_heldBack; }

private:
  bool m_outer;
  bool m_failed = false;
  bool m_heldBack = false;
};
