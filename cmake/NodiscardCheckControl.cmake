# The build's refusal of a dropped "not done" answer: callers that drop the
# answer of a save, of the emptying of the auction lists, of a move to
# another file, of an add of auctions (each an AuctionFileResult, which is
# [[nodiscard]]) and of the copy of an auction's credentials are
# compiled with the program's compiler, language level, definitions and
# warning flags (warnings are errors), and the build must refuse each,
# naming its file and line; the same calls with their answers kept must
# compile. Run by ctest:
#   cmake -DGCC=<mingw g++> -DSOURCE_DIR=<tree> -DDEFINITIONS=<a|b|...>
#         -DWORK=<scratch folder> -P NodiscardCheckControl.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/PlantedDrop.cpp "// planted
#include \"auctions/AuctionFile.h\"
#include \"auctions/AuctionList.h\"
void PlantedDrop(CAuctionFile& file, CAuctionList& list) {
  file.SaveFile(1);
  list.ClearAll(1);
  file.MoveAuctionsToPath(\"other.tw3\", {});
}
#include \"settings/AppSettings.h\"
void PlantedDropMore(CAuctionList& list, const CAppSettings& settings, const CObjectList& entries) {
  CObjectList added;
  list.AddAuctionEntries(0, nullptr, entries, added, nullptr, 0);
  std::string user, password;
  settings.GetItemCredentials(nullptr, user, password, 1);
}
")
file(WRITE ${WORK}/PlantedKept.cpp "// planted
#include \"auctions/AuctionFile.h\"
#include \"auctions/AuctionList.h\"
int PlantedKept(CAuctionFile& file, CAuctionList& list) {
  const AuctionFileResult saved = file.SaveFile(1);
  if (list.ClearAll(1) != 0) return 1;
  const int moved = file.MoveAuctionsToPath(\"other.tw3\", {});
  return saved.Code() + moved;
}
#include \"settings/AppSettings.h\"
int PlantedKeptMore(CAuctionList& list, const CAppSettings& settings, const CObjectList& entries) {
  CObjectList added;
  if (list.AddAuctionEntries(0, nullptr, entries, added, nullptr, 0) != 0) return 1;
  std::string user, password;
  return settings.GetItemCredentials(nullptr, user, password, 1) == CAppSettings::kAccountFound ? 0 : 1;
}
")
string(REPLACE "|" ";" definitions "${DEFINITIONS}")
set(flags -std=c++20 -fsyntax-only -Wall -Wextra -Wno-missing-field-initializers -Werror -I${SOURCE_DIR}
          ${definitions})
execute_process(COMMAND ${GCC} ${flags} ${WORK}/PlantedDrop.cpp RESULT_VARIABLE dropped OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(dropped EQUAL 0)
  message(FATAL_ERROR "The build accepted callers that drop a not-done answer:\n${out}")
endif()
foreach(line 5 6 7 12 14)
  string(REGEX MATCH "PlantedDrop.cpp:${line}:[0-9]+: error: ignoring return" found "${out}")
  if(NOT found)
    message(FATAL_ERROR "The build did not refuse the dropped answer on line ${line}:\n${out}")
  endif()
endforeach()
execute_process(COMMAND ${GCC} ${flags} ${WORK}/PlantedKept.cpp RESULT_VARIABLE kept OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
file(REMOVE_RECURSE ${WORK})
if(NOT kept EQUAL 0)
  message(FATAL_ERROR "The build refused callers that keep the answers:\n${out}")
endif()
message("Not-done answers: the dropped ones are refused, the kept ones build")
