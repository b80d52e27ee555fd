// CProfileCopyStamps: which numbered copy of the settings last reached each
// value and each whole file of the INI store. A save copies its values under
// lock #5 and writes them after letting it go, so two saves can reach the
// disk in the other order than they copied; with the copies numbered where
// they are made (CProfileWriteBatch::StampCopy, under lock #5), a copy made
// earlier that comes to the disk later leaves alone what a later copy wrote
// there. A write made without a copy takes a number as it is made (the
// store's lock held), so no copy made before it writes over it. The INI
// store's own lock guards the object (the store holds it around every
// call); one per process (ProfileCopyStamps).
#pragma once
#include <cstdint>
#include <map>
#include <string>

class CProfileCopyStamps {
public:
  // The number of a copy being made now: greater than every one before.
  static uint64_t NextSerial();

  // Whether a copy numbered serial may write the value (no later copy wrote
  // it or replaced its file).
  bool MayWrite(const std::string& file, const std::string& section, const std::string& key,
                uint64_t serial) const;
  void Wrote(const std::string& file, const std::string& section, const std::string& key, uint64_t serial);
  // Whether a copy numbered serial may put a whole new file in place (no
  // later copy wrote anything of it).
  bool MayReplace(const std::string& file, uint64_t serial) const;
  // Whether a copy numbered later than serial put the whole file in place:
  // that file holds all a copy numbered serial would have put there.
  bool ReplacedAfter(const std::string& file, uint64_t serial) const;
  void Replaced(const std::string& file, uint64_t serial);

private:
  struct FileStamps {
    uint64_t Replaced = 0;  // the last copy that put the whole file in place
    uint64_t Newest = 0;    // the last copy that wrote anything of it
    std::map<std::string, uint64_t> Values;
  };
  const FileStamps* Find(const std::string& file) const;

  // By the file's path and "section\nkey", both in upper case (the profile
  // functions compare names without regard to case).
  std::map<std::string, FileStamps> m_files;
};

// The process's stamps; the caller holds the INI store's lock.
CProfileCopyStamps& ProfileCopyStamps();
