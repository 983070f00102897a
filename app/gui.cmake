# The window program `tessik`: the main window, its pages and dialogs on top
# of the core. Included from app/CMakeLists.txt.
set(TESSIK_GUI_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/BrowseFolder.h
  ${CMAKE_CURRENT_SOURCE_DIR}/frmAbout.h ${CMAKE_CURRENT_SOURCE_DIR}/frmAbout.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/frmMain.h ${CMAKE_CURRENT_SOURCE_DIR}/frmMain.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/GuiWidgets.h ${CMAKE_CURRENT_SOURCE_DIR}/GuiWidgets.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/QtPrompter.h ${CMAKE_CURRENT_SOURCE_DIR}/QtPrompter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ShellRules.h ${CMAKE_CURRENT_SOURCE_DIR}/ShellRules.cpp
  ${PROJECT_SOURCE_DIR}/hid/frmZelHID.h ${PROJECT_SOURCE_DIR}/hid/frmZelHID.cpp
  ${PROJECT_SOURCE_DIR}/files/FileTransferPage.h ${PROJECT_SOURCE_DIR}/files/FileTransferPage.cpp
  ${PROJECT_SOURCE_DIR}/customer/CustomerPage.h ${PROJECT_SOURCE_DIR}/customer/CustomerPage.cpp
  ${PROJECT_SOURCE_DIR}/testcmds/TestCmdsPage.h ${PROJECT_SOURCE_DIR}/testcmds/TestCmdsPage.cpp
  ${PROJECT_SOURCE_DIR}/characterize/CharacterizePage.h ${PROJECT_SOURCE_DIR}/characterize/CharacterizePage.cpp
)
add_library(tessik_gui STATIC ${TESSIK_GUI_SOURCES})
target_include_directories(tessik_gui PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/hid ${PROJECT_SOURCE_DIR}/files ${PROJECT_SOURCE_DIR}/customer
  ${PROJECT_SOURCE_DIR}/testcmds ${PROJECT_SOURCE_DIR}/characterize
  ${PROJECT_SOURCE_DIR}/commands ${PROJECT_SOURCE_DIR}/sim)
target_link_libraries(tessik_gui PUBLIC Qt6::Widgets tessik_core)

add_executable(tessik ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(tessik PRIVATE tessik_gui)

# Installation: both programs, the udev rule that lets the user at the seat
# open the meter, and the desktop entry. tessik-cli is defined after this
# directory, so the rule runs once the whole project is read.
include(GNUInstallDirs)
function(tessik_install_programs)
  set(programs tessik)
  if(TARGET tessik-cli)
    list(APPEND programs tessik-cli)
  endif()
  install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL tessik_install_programs)
# udev reads rules only from its own folders: the system's for a /usr
# installation, the administrator's otherwise.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(TESSIK_UDEV_DEFAULT /usr/lib/udev/rules.d)
else()
  set(TESSIK_UDEV_DEFAULT /etc/udev/rules.d)
endif()
set(TESSIK_UDEV_RULES_DIR ${TESSIK_UDEV_DEFAULT} CACHE PATH "Where the udev rule for the meter is installed")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/70-tessik.rules DESTINATION ${TESSIK_UDEV_RULES_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tessik.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
