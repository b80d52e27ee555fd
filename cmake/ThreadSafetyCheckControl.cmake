# The thread-safety check's control: a walk of the collection's list without
# lock #1, a read of the bid groups without lock #1, lock #5 taken while
# lock #1 is held and a read of an option that other threads read without
# lock #5, planted in a scratch folder against the real headers, must each be
# reported by file and line, while the same walk and reads under their locks
# pass. Run by ctest:
#   cmake -DCHECK=<ThreadSafetyCheck.sh> -DSOURCE_DIR=<tree> -DCLANG=<clang++> -DGCC=<mingw g++>
#         -DWORK=<scratch folder> -P ThreadSafetyCheckControl.cmake
cmake_minimum_required(VERSION 3.25)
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
execute_process(COMMAND bash ${CHECK} ${SOURCE_DIR} ${CLANG} ${GCC} 3 -DWIN32_LEAN_AND_MEAN -DNOMINMAX --
                        ${WORK}/PlantedWalk.cpp ${WORK}/PlantedOrder.cpp ${WORK}/PlantedGroups.cpp
                        ${WORK}/Allowed.cpp ${WORK}/PlantedOption.cpp ${WORK}/AllowedOption.cpp
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE_RECURSE ${WORK})
if(result EQUAL 0)
  message(FATAL_ERROR "The thread-safety check passed planted faults:\n${out}")
endif()
foreach(expected "PlantedWalk.cpp:5:" "requires holding mutex 'g_dataLock'" "PlantedOrder.cpp:5:"
                 "mutex 'g_settingsLock' must be acquired before 'g_dataLock'" "PlantedGroups.cpp:4:"
                 "calling function 'GetBidGroupList' requires holding mutex 'g_dataLock'"
                 "PlantedOption.cpp:4:" "reading variable 'HTTPTimeOut' requires holding mutex 'g_settingsLock'")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The thread-safety check did not say \"${expected}\":\n${out}")
  endif()
endforeach()
string(FIND "${out}" "Allowed.cpp" at)
if(at EQUAL -1)
  string(FIND "${out}" "AllowedOption.cpp" at)
endif()
if(NOT at EQUAL -1)
  message(FATAL_ERROR "The thread-safety check refused a walk or a group read under lock #1:\n${out}")
endif()
message("Thread-safety control: the planted walk, group read, option read and lock order are reported")
