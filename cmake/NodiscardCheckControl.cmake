# The control of the build's refusal of a "not done" answer that is not
# read. For every result type of the program (a class declared [[nodiscard]]
# and warn_unused, which converts to nothing) it plants a dropped call, a
# test of the answer as a truth, its use as a number and an answer stored and
# never read; for every [[nodiscard]] function a dropped call. Each is
# compiled with the command the build itself compiles the program's top
# library with (compile_commands.json: compiler, language level,
# definitions, include folders and warning flags, warnings as errors), and
# the build must refuse each on its own line; the same calls with their
# answers read must compile. The casts the compiler takes as a read ((void),
# static_cast<void>, std::ignore, a stored answer cast away) are planted
# too, and DroppedAnswerCheck.cmake, which refuses them in the program's
# sources, must find each. So removing any one [[nodiscard]] or warn_unused
# of the program makes this control fail.
#
# A new result type or [[nodiscard]] function is one line in the tables
# below: "<header> @ <parameters> @ <an expression that yields the answer>".
# A type's expression calls a function that is not [[nodiscard]] itself, so
# that only the type's own attribute refuses the drop.
# Run by ctest:
#   cmake -DCOMPILE_COMMANDS=<build>/compile_commands.json -DSOURCE_DIR=<tree>
#         -DWORK=<scratch folder> -P NodiscardCheckControl.cmake
cmake_minimum_required(VERSION 3.25)

set(result_types
  "auctions/AuctionFile.h @ CAuctionFile& file @ file.SaveFile(1)"
  "auctions/AuctionFile.h @ CAuctionFile& file @ file.MoveAuctionsToPath(\"other.tw3\", {})"
  "auctions/AuctionList.h @ CAuctionList& list, const CObjectList& items @ list.AddAuctions(0, nullptr, items, nullptr, 0)"
  "auctions/AuctionList.h @ CAuctionList& list, const CObjectList& items @ list.DeleteAuctions(0, nullptr, items, 0, 0, 0, 0)"
  "settings/AppSettings.h @ CAppSettings& settings @ settings.SaveSettings(1, 1)"
  "settings/AppSettings.h @ CAppSettings& settings @ settings.SaveMailSettings()"
)
set(nodiscard_functions
  "base/LockCapabilities.h @ @ LockSettingsOrLog(\"planted\")"
  "base/LockCapabilities.h @ @ LockDataOrLog(\"planted\")"
  "settings/AppSettings.h @ CAppSettings& settings @ settings.SetAutoRefresh(60)"
  "settings/AppSettings.h @ CAppSettings& settings, CEbayAccount* account @ settings.CopyAccount(\"user\", account)"
  "settings/AppSettings.h @ CAppSettings& settings, CEbayAccount* account @ settings.CopyDefaultAccount(1, account)"
  "settings/AppSettings.h @ CAppSettings& settings, std::vector<CEbayAccount>* accounts @ settings.CopyAccounts(accounts)"
  "settings/AppSettings.h @ CAppSettings& settings, CEbayAccount* account @ settings.AddAccount(account)"
  "settings/AppSettings.h @ CAppSettings& settings, CEbayAccount* account @ settings.RemoveAccount(account)"
  "settings/AppSettings.h @ CAppSettings& settings, CEbayAccount* account @ settings.PutAccount(account, *account)"
  "settings/AppSettings.h @ CAppSettings& settings, CEbayAccount* account @ settings.CopyFoundAccount(\"user\", 1, nullptr, account)"
  "settings/AppSettings.h @ CAppSettings& settings, std::string& user, std::string& password @ settings.GetItemCredentials(nullptr, user, password, 1)"
  "settings/ConnectionOptions.h @ CAppSettings& settings, ConnectionOptions* options @ CopyConnectionOptions(settings, options)"
  "settings/ConnectionOptions.h @ CAppSettings& settings, ConnectionOptions* options @ TryCopyConnectionOptions(settings, options)"
  "settings/ConnectionOptions.h @ CAppSettings& settings, ConnectionOptions* options @ SetConnectionOptions(settings, *options)"
  "settings/MailOptions.h @ CAppSettings& settings, MailOptions* mail @ CopyMailOptions(settings, mail)"
  "settings/MailOptions.h @ CAppSettings& settings, MailOptions* mail @ SetMailOptions(settings, *mail)"
  "settings/ProfileStore.h @ @ ReplaceProfileFile(\"path\", \"data\")"
  "auctions/AuctionBackups.h @ std::vector<CBackupEntry>& backups @ ListBackups(\"folder\", \"base\", 0, backups)"
  "auctions/AuctionFile.h @ CAuctionFile& file, std::vector<CBackupEntry>& backups @ file.ListBackups(backups, 0)"
  "auctions/BidGroupList.h @ CBidGroupList& groups, CBidGroup* group @ groups.RemoveGroup(group)"
  "engine/executor/EbayWorker.h @ CEbayWorker& worker @ worker.GetCredentials(nullptr, nullptr, nullptr, nullptr)"
  "engine/executor/BidExchange.h @ CEbayWorker& worker, BidInputs& inputs @ ReadBidInputs(worker, nullptr, inputs)"
  "core/SettingsTransferDlg.h @ CObjectList& entries @ AddCustomImportEntries(entries)"
  "features/alerts/AlertSetupDlg.h @ CAlertSetupDlg& dialog @ dialog.StoreRecords()"
  "features/alerts/EmailSetupDlg.h @ CEmailSetupDlg& dialog @ dialog.SaveControls()"
  "features/alerts/EmailSetupDlg.h @ CEmailSetupDlg& dialog @ dialog.LoadControls()"
  "features/imports/ImportPageScheduled.h @ CDlgImportPageScheduled& page, const CImportTask& task @ page.StoreEdited(nullptr, task, nullptr)"
  "features/websync/WebSyncDlg.h @ CWebSyncDlg& dialog @ dialog.FinishExchangeWithin(0)"
  "app/groups/DlgDeleteGroup.h @ CDlgDeleteGroup& dialog, const CObjectList& items @ dialog.DeleteGroupHeld(true, items)"
  "app/itemdialogs/SetPendingBidDlg.h @ CSetPendingBidDlg& dialog @ dialog.AddRefreshed(nullptr, std::string())"
  "auctions/GoneListing.h @ CAuctionItem* auction @ TakeGoneListingAnswer(auction, 220)"
  "core/DocumentCommands.h @ char* buffer @ FormatClockStatus(buffer, 8)"
  "app/program/MainApp.h @ CMainApp& app @ app.HandOverToRunningCopy(nullptr)"
  "app/program/MainApp.h @ CMainApp& app, HWND* running @ app.WaitForRunningCopy(running)"
  "app/program/MainDlg.h @ CMainDlg& dialog @ dialog.CheckWakeUpIfFree()"
)

# ---- The build's own compile command, from its compile_commands.json ----
file(READ ${COMPILE_COMMANDS} commands)
# The entries of the program's top library (app/, but for its entry point,
# which is no library and has no warnings-as-errors).
string(REGEX MATCHALL "\"file\": \"${SOURCE_DIR}/app/[^\"]*\\.cpp\"" app_files "${commands}")
list(FILTER app_files EXCLUDE REGEX "/app/main/")
if(NOT app_files)
  message(FATAL_ERROR "No compile command of the program's app/ library in ${COMPILE_COMMANDS}")
endif()
list(GET app_files 0 entry)
string(FIND "${commands}" "${entry}" at)
string(SUBSTRING "${commands}" 0 ${at} before)
string(FIND "${before}" "\"directory\": \"" directory_at REVERSE)
math(EXPR directory_at "${directory_at} + 14")
string(SUBSTRING "${before}" ${directory_at} -1 directory)
string(REGEX REPLACE "\".*" "" directory "${directory}")
string(FIND "${before}" "\"command\": \"" command_at REVERSE)
math(EXPR command_at "${command_at} + 12")
string(SUBSTRING "${before}" ${command_at} -1 command)
string(REGEX REPLACE "\",[ \t\r\n]*$" "" command "${command}")
string(REPLACE "\\\"" "\"" command "${command}")
string(REPLACE "\\\\" "\\" command "${command}")
separate_arguments(arguments UNIX_COMMAND "${command}")
# The compiler and its flags; not what it reads and writes.
set(flags "")
set(skip_next FALSE)
foreach(argument ${arguments})
  if(skip_next)
    set(skip_next FALSE)
  elseif(argument MATCHES "^-(o|c|MF|MT|MQ)$")
    set(skip_next TRUE)
  elseif(argument MATCHES "^-(MD|MMD)$" OR argument MATCHES "\\.cpp$")
  else()
    list(APPEND flags "${argument}")
  endif()
endforeach()
list(POP_FRONT flags compiler)
if(compiler MATCHES "ccache$")
  list(POP_FRONT flags compiler)
endif()
if(NOT "-Werror" IN_LIST flags)
  message(FATAL_ERROR "The program's compile command has no -Werror: ${command}")
endif()

# ---- The planted files ----
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(headers "")
foreach(row ${result_types} ${nodiscard_functions})
  string(REPLACE "@" ";" parts "${row}")
  list(GET parts 0 header)
  string(STRIP "${header}" header)
  list(APPEND headers ${header})
endforeach()
list(REMOVE_DUPLICATES headers)
# The library headers first, as the program's sources see them; then the
# program's, with every member open so that a family only its own class
# calls is planted too.
set(prelude "// planted\n#include <string>\n#include <tuple>\n#include <vector>\n#include <functional>\n")
string(APPEND prelude "#include <memory>\n#include <mutex>\n#include <map>\n#include <set>\n#include <atomic>\n")
string(APPEND prelude "#include <thread>\n#include <unordered_map>\n#include <unordered_set>\n#include \"framework/Win.h\"\n")
string(APPEND prelude "#define private public\n#define protected public\n")
foreach(header ${headers})
  string(APPEND prelude "#include \"${header}\"\n")
endforeach()
string(APPEND prelude "template <class T> void Read(const T&) {}\n")

# Appends text (lines) to the file being made, counting its lines in line.
macro(plant text)
  string(APPEND planted "${text}\n")
  string(REGEX MATCHALL "\n" counted "${text}\n")
  list(LENGTH counted counted)
  math(EXPR line "${line} + ${counted}")
endmacro()
macro(begin_file)
  set(planted "${prelude}")
  string(REGEX MATCHALL "\n" counted "${prelude}")
  list(LENGTH counted line)
endmacro()
macro(split_row row)
  string(REPLACE "@" ";" parts "${row}")
  list(GET parts 1 parameters)
  list(GET parts 2 expression)
  string(STRIP "${parameters}" parameters)
  string(STRIP "${expression}" expression)
endmacro()

# Refused by the compiler: each line with what its error must say.
begin_file()
set(expected "")
set(n 0)
foreach(row ${result_types})
  split_row("${row}")
  math(EXPR n "${n} + 1")
  plant("void Dropped${n}(${parameters}) {")
  plant("  ${expression};")
  list(APPEND expected "${line}|ignoring return|${row}: a dropped answer")
  plant("}\nvoid Truth${n}(${parameters}) {")
  plant("  if (${expression}) {}")
  list(APPEND expected "${line}|error|${row}: an answer tested as a truth")
  plant("}\nint Number${n}(${parameters}) {")
  plant("  return ${expression};")
  list(APPEND expected "${line}|error|${row}: an answer read as a number")
  plant("}\nvoid Stored${n}(${parameters}) {")
  plant("  const auto stored = ${expression};")
  list(APPEND expected "${line}|unused variable|${row}: an answer stored and never read")
  plant("}")
endforeach()
foreach(row ${nodiscard_functions})
  split_row("${row}")
  math(EXPR n "${n} + 1")
  plant("void Dropped${n}(${parameters}) {")
  plant("  ${expression};")
  list(APPEND expected "${line}|ignoring return|${row}: a dropped answer")
  plant("}")
endforeach()
file(WRITE ${WORK}/PlantedDrop.cpp "${planted}")

# Compiled: the answers read.
begin_file()
set(n 0)
foreach(row ${result_types} ${nodiscard_functions})
  split_row("${row}")
  math(EXPR n "${n} + 1")
  plant("void Kept${n}(${parameters}) {\n  const auto kept = ${expression};\n  Read(kept);\n}")
endforeach()
file(WRITE ${WORK}/PlantedKept.cpp "${planted}")

# Compiled, and refused by DroppedAnswerCheck: each line it must name.
begin_file()
set(casts "")
set(n 0)
foreach(row ${result_types} ${nodiscard_functions})
  split_row("${row}")
  math(EXPR n "${n} + 1")
  plant("void Cast${n}(${parameters}) {")
  plant("  (void)${expression};")
  list(APPEND casts "${line}|${row}: (void)")
  plant("  static_cast<void>(${expression});")
  list(APPEND casts "${line}|${row}: static_cast<void>")
  plant("  std::ignore = ${expression};")
  list(APPEND casts "${line}|${row}: std::ignore")
  plant("  const auto stored = ${expression};\n  (void)stored;")
  list(APPEND casts "${line}|${row}: a stored answer cast away")
  plant("}")
endforeach()
file(WRITE ${WORK}/PlantedCast.cpp "${planted}")

# ---- The checks ----
execute_process(COMMAND ${compiler} ${flags} -fsyntax-only ${WORK}/PlantedDrop.cpp WORKING_DIRECTORY ${directory}
                RESULT_VARIABLE dropped
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(dropped EQUAL 0)
  message(FATAL_ERROR "The build accepted every planted answer that is not read:\n${out}")
endif()
set(failures "")
foreach(item ${expected})
  string(REPLACE "|" ";" parts "${item}")
  list(GET parts 0 at)
  list(GET parts 1 error)
  list(GET parts 2 what)
  if(error STREQUAL "error")
    set(pattern "PlantedDrop.cpp:${at}:[0-9]+: error: ")
  else()
    set(pattern "PlantedDrop.cpp:${at}:[0-9]+: error: ${error}")
  endif()
  if(NOT out MATCHES "${pattern}")
    string(APPEND failures "  line ${at}: the build accepted ${what}\n")
  endif()
endforeach()

execute_process(COMMAND ${compiler} ${flags} -fsyntax-only ${WORK}/PlantedKept.cpp WORKING_DIRECTORY ${directory}
                RESULT_VARIABLE kept
                OUTPUT_VARIABLE kept_out ERROR_VARIABLE kept_out)
if(NOT kept EQUAL 0)
  string(APPEND failures "  the build refused callers that read the answers:\n${kept_out}\n")
endif()
execute_process(COMMAND ${compiler} ${flags} -fsyntax-only ${WORK}/PlantedCast.cpp WORKING_DIRECTORY ${directory}
                RESULT_VARIABLE cast
                OUTPUT_VARIABLE cast_out ERROR_VARIABLE cast_out)
if(NOT cast EQUAL 0)
  string(APPEND failures "  the planted casts do not compile (the control is wrong):\n${cast_out}\n")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DFILES=${WORK}/PlantedCast.cpp
                        -P ${CMAKE_CURRENT_LIST_DIR}/DroppedAnswerCheck.cmake
                OUTPUT_VARIABLE scan_out ERROR_VARIABLE scan_out)
foreach(item ${casts})
  string(REPLACE "|" ";" parts "${item}")
  list(GET parts 0 at)
  list(GET parts 1 what)
  if(NOT scan_out MATCHES "PlantedCast.cpp:${at}: ")
    string(APPEND failures "  line ${at}: DroppedAnswerCheck let through ${what}\n")
  endif()
endforeach()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "Answers that are not read got through:\n${failures}\nThe compiler said:\n${out}\n"
                      "The cast check said:\n${scan_out}")
endif()
file(REMOVE_RECURSE ${WORK})
list(LENGTH result_types type_count)
list(LENGTH nodiscard_functions function_count)
message("Not-done answers: for ${type_count} result types and ${function_count} [[nodiscard]] functions, "
        "every planted answer that is not read is refused, and the read ones build")
