# The layering check's control: a small tree with a bad include planted in a
# sub-folder, a source file in no declared folder and a private header
# included by files it does not name must fail the check, each named by its
# file (and line), while the includes the rules allow pass. Run
# by ctest:
#   cmake -DRULES=<build>/LayerRules.cmake -DCHECK=<LayeringCheck.cmake>
#         -DWORK=<scratch folder> -P LayeringCheckControl.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/features/update/Planted.cpp "// planted\n#include \"features/alerts/AlertText.h\"\n")
file(WRITE ${WORK}/app/grid/Allowed.h "#include \"app/program/MainDlg.h\"\n#include \"features/options/SettingPage.h\"\n")
file(WRITE ${WORK}/features/Stray.cpp "")
# The collection's private containers: included by a test beside the tests'
# access and by a core file it is refused; the access header and auctions/
# itself may.
file(WRITE ${WORK}/tests/core/PlantedTest.cpp "#include \"auctions/AuctionListMembers.h\"\n")
file(WRITE ${WORK}/core/Planted.cpp "#include \"auctions/AuctionListMembers.h\"\n")
file(WRITE ${WORK}/tests/support/AuctionListAccess.h "#include \"auctions/AuctionListMembers.h\"\n")
file(WRITE ${WORK}/auctions/AuctionFileStore.cpp "#include \"auctions/AuctionListMembers.h\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK} -DRULES=${RULES} -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE_RECURSE ${WORK})
if(result EQUAL 0)
  message(FATAL_ERROR "The layering check passed a tree with a planted include:\n${out}")
endif()
foreach(expected "features/update/Planted.cpp:2: features/update/ may not include from features/alerts/"
                 "features/Stray.cpp: in no declared folder"
                 "tests/core/PlantedTest.cpp: includes \"auctions/AuctionListMembers.h\", which only"
                 "core/Planted.cpp: includes \"auctions/AuctionListMembers.h\", which only")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The layering check did not say \"${expected}\":\n${out}")
  endif()
endforeach()
foreach(allowed "app/grid/Allowed.h" "tests/support/AuctionListAccess.h" "auctions/AuctionFileStore.cpp")
  string(FIND "${out}" "${allowed}:" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "The layering check refused an include the rules allow (${allowed}):\n${out}")
  endif()
endforeach()
message("Layering control: the planted includes and the stray file are reported")
