# The thread-safety check's control: a walk of the collection's list without
# lock #1, a read of the bid groups without lock #1 and through a reference
# kept past it, lock #5 taken while lock #1 is held, the auction file's name
# read outside its gate and the gate taken under lock #1, a read of an
# option that other threads read without lock #5, one of the mail options
# and one of the account list, planted in a scratch folder
# against the real headers, must each be reported by file and line, while the
# same walks and reads under their locks and gate pass. And the SHARDS slices
# that the check runs as check every file of the whole check exactly once.
# Run by ctest:
#   cmake -DCHECK=<ThreadSafetyCheck.sh> -DSOURCE_DIR=<tree> -DCLANG=<clang++> -DGCC=<mingw g++>
#         -DSHARDS=<slices> -DWORK=<scratch folder> -P ThreadSafetyCheckControl.cmake
cmake_minimum_required(VERSION 3.25)

# The files a run would check, as a sorted list.
function(tw_listed out)
  execute_process(COMMAND bash ${CHECK} ${SOURCE_DIR} ${CLANG} ${GCC} 1 ${ARGN} --list
                  RESULT_VARIABLE result OUTPUT_VARIABLE listed ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The thread-safety check could not list its files (${ARGN}):\n${error}")
  endif()
  string(STRIP "${listed}" listed)
  string(REPLACE "\n" ";" listed "${listed}")
  list(SORT listed)
  set(${out} "${listed}" PARENT_SCOPE)
endfunction()
if(NOT SHARDS GREATER 0)
  message(FATAL_ERROR "The thread-safety control needs the number of slices (-DSHARDS=<n>)")
endif()
tw_listed(whole)
list(LENGTH whole whole_count)
if(whole_count LESS 10)
  message(FATAL_ERROR "The thread-safety check found only ${whole_count} files to check:\n${whole}")
endif()
set(sliced "")
math(EXPR last "${SHARDS} - 1")
foreach(k RANGE ${last})
  tw_listed(slice --shard=${k}/${SHARDS})
  list(APPEND sliced ${slice})
endforeach()
list(SORT sliced)
if(NOT sliced STREQUAL whole)
  set(missing ${whole})
  list(REMOVE_ITEM missing ${sliced})
  list(LENGTH sliced sliced_count)
  message(FATAL_ERROR "The ${SHARDS} thread-safety slices do not check every file once: ${whole_count} files "
                      "in all, ${sliced_count} in the slices, missing: ${missing}")
endif()
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/PlantedWalk.cpp "// planted
#include \"auctions/AuctionListMembers.h\"
int PlantedWalk(CAuctionList& list) {
  int n = 0;
  for (CObject* object : AuctionListMembers::Items(list)) n += object != nullptr ? 1 : 0;
  return n;
}
")
file(WRITE ${WORK}/PlantedOrder.cpp "// planted
#include \"base/LockCapabilities.h\"
void PlantedOrder() {
  if (!LockData()) return;
  if (LockSettings()) UnlockSettings();
  UnlockData();
}
")
file(WRITE ${WORK}/PlantedGroups.cpp "// planted
#include \"auctions/BidGroupList.h\"
int PlantedGroups() {
  return GetBidGroupList().FindGroup(1) != nullptr ? 1 : 0;
}
")
# A reference to the group list kept past the scope that held lock #1: each
# call through it needs the lock, so the call after the scope is reported,
# while the same calls inside the scope pass.
file(WRITE ${WORK}/PlantedKeptGroups.cpp "// planted
#include \"auctions/BidGroupList.h\"
CBidGroupList& KeptGroups() {
  CDataLockHold lock;
  return GetBidGroupList();
}
int PlantedKeptGroups() {
  CBidGroupList& groups = KeptGroups();
  return groups.FindGroup(1) != nullptr ? 1 : 0;
}
")
file(WRITE ${WORK}/KeptUnderLock.cpp "#include \"auctions/BidGroupList.h\"
int KeptUnderLock() {
  CDataLockHold lock;
  if (!lock.Held()) return 0;
  CBidGroupList& groups = GetBidGroupList();
  return groups.FindGroup(1) != nullptr && groups.GetSize() > 0 ? 1 : 0;
}
")
file(WRITE ${WORK}/Allowed.cpp "#include \"auctions/AuctionListMembers.h\"
#include \"auctions/BidGroupList.h\"
int AllowedGroups() {
  CDataLockHold lock;
  return lock.Held() && GetBidGroupList().FindGroup(1) != nullptr ? 1 : 0;
}
int AllowedWalk(CAuctionList& list) {
  if (!LockSettings()) return 0;
  int n = 0;
  {
    CDataLockHold lock;
    if (lock.Held())
      for (CObject* object : AuctionListMembers::Items(list)) n += object != nullptr ? 1 : 0;
  }
  UnlockSettings();
  return n;
}
")
# The auction file's name outside its gate: a look at it without a pass, and
# a pass taken while lock #1 is held; the same look under a pass is allowed.
file(WRITE ${WORK}/PlantedFileName.cpp "// planted
#include \"auctions/AuctionFile.h\"
std::string PlantedFileName() {
  return GetAuctionFile().GetFileTitle();
}
")
file(WRITE ${WORK}/PlantedGateOrder.cpp "// planted
#include \"auctions/AuctionFileGate.h\"
bool PlantedGateOrder() {
  CDataLockHold lock;
  CAuctionFilePass pass(\"a planted pass\");
  return lock.Held() && pass.Held();
}
")
file(WRITE ${WORK}/AllowedFileName.cpp "#include \"auctions/AuctionFile.h\"
std::string AllowedFileName() {
  CAuctionFilePass pass(\"a planted look at the name\");
  if (!pass.Held()) return std::string();
  CDataLockHold lock;
  return GetAuctionFile().GetFileTitle();
}
")
# An option that other threads read, read without lock #5; the same read
# under it is allowed.
file(WRITE ${WORK}/PlantedOption.cpp "// planted
#include \"settings/AppSettings.h\"
int PlantedOption(const CAppSettings& settings) {
  return settings.HTTPTimeOut;
}
")
file(WRITE ${WORK}/AllowedOption.cpp "#include \"settings/AppSettings.h\"
int AllowedOption(const CAppSettings& settings) {
  CSettingsLockHold lock;
  return lock.Held() ? settings.HTTPTimeOut + settings.LiveAutoRefresh() : 0;
}
")
# The mail options, which the alert thread copies at every send, read
# without lock #5; the same read under it is allowed.
file(WRITE ${WORK}/PlantedMail.cpp "// planted
#include \"settings/AppSettings.h\"
int PlantedMail(const CAppSettings& settings) {
  return settings.eMailServer[0] != 0 ? 1 : 0;
}
")
file(WRITE ${WORK}/AllowedMail.cpp "#include \"settings/AppSettings.h\"
int AllowedMail(const CAppSettings& settings) {
  CSettingsLockHold lock;
  return lock.Held() && settings.eMailServer[0] != 0 ? settings.eMailServerPort : 0;
}
")
# The account list, which the workers copy their credentials from, read
# without lock #5; the same read under it is allowed.
file(WRITE ${WORK}/PlantedAccounts.cpp "// planted
#include \"settings/AppSettingsMembers.h\"
int PlantedAccounts(const CAppSettings& settings) {
  return AppSettingsMembers::Accounts(settings).GetSize();
}
")
file(WRITE ${WORK}/AllowedAccounts.cpp "#include \"settings/AppSettingsMembers.h\"
int AllowedAccounts(const CAppSettings& settings) {
  CSettingsLockHold lock;
  return lock.Held() && settings.FindAccount(\"user\", 0, nullptr) != nullptr
             ? AppSettingsMembers::Accounts(settings).GetSize()
             : 0;
}
")
execute_process(COMMAND bash ${CHECK} ${SOURCE_DIR} ${CLANG} ${GCC} 3 -DWIN32_LEAN_AND_MEAN -DNOMINMAX --
                        ${WORK}/PlantedWalk.cpp ${WORK}/PlantedOrder.cpp ${WORK}/PlantedGroups.cpp
                        ${WORK}/Allowed.cpp
                        ${WORK}/PlantedFileName.cpp ${WORK}/PlantedGateOrder.cpp ${WORK}/AllowedFileName.cpp
                        ${WORK}/PlantedKeptGroups.cpp ${WORK}/KeptUnderLock.cpp
                        ${WORK}/PlantedOption.cpp ${WORK}/AllowedOption.cpp
                        ${WORK}/PlantedMail.cpp ${WORK}/AllowedMail.cpp
                        ${WORK}/PlantedAccounts.cpp ${WORK}/AllowedAccounts.cpp
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE_RECURSE ${WORK})
if(result EQUAL 0)
  message(FATAL_ERROR "The thread-safety check passed planted faults:\n${out}")
endif()
# Each planted fault is reported by file and line with clang's words, and
# no allowed file is.
foreach(expected "PlantedWalk.cpp:5:" "requires holding mutex 'g_dataLock'"
                 "PlantedOrder.cpp:5:" "mutex 'g_settingsLock' must be acquired before 'g_dataLock'"
                 "PlantedGroups.cpp:4:" "calling function 'GetBidGroupList' requires holding mutex 'g_dataLock'"
                 "PlantedKeptGroups.cpp:9:" "calling function 'FindGroup' requires holding mutex 'g_dataLock'"
                 "PlantedFileName.cpp:4:"
                 "calling function 'GetFileTitle' requires holding gate 'g_auctionFileGate'"
                 "PlantedGateOrder.cpp:5:" "gate 'g_auctionFileGate' must be acquired before 'g_dataLock'"
                 "PlantedOption.cpp:4:" "reading variable 'HTTPTimeOut' requires holding mutex 'g_settingsLock'"
                 "PlantedMail.cpp:4:" "reading variable 'eMailServer' requires holding mutex 'g_settingsLock'"
                 "PlantedAccounts.cpp:4:" "calling function 'Accounts' requires holding mutex 'g_settingsLock'")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The thread-safety check did not say \"${expected}\":\n${out}")
  endif()
endforeach()
foreach(allowed "Allowed.cpp" "KeptUnderLock.cpp" "AllowedFileName.cpp" "AllowedOption.cpp" "AllowedMail.cpp"
                "AllowedAccounts.cpp")
  string(FIND "${out}" "${allowed}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "The thread-safety check refused ${allowed}, whose reads hold their lock or gate:\n${out}")
  endif()
endforeach()
message("Thread-safety control: every planted fault is reported and every allowed read passes; "
        "the ${SHARDS} slices check each of the ${whole_count} files once")
