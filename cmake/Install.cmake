# What `cmake --install` puts in place (see docs/writing-a-team.md):
#   bin/glim, bin/glim-tournament, bin/glim-team-host the programs (the last plays a plugin team, confined)
#   lib/glim/libglim-window.so                        the window, loaded when a window opens
#   lib/libglim.a                                     the game as a static library (GLIM::glim)
#   include/glim/GLIMTeam.h, TeamKit.h, include/glim/interface/, include/glim/support/   the team headers
#   lib/cmake/GLIM/                                   the CMake package (find_package(GLIM))
#   lib/pkgconfig/glim.pc                             the pkg-config file
#   share/glim/arenas/                                the arena files
#   share/doc/glim/                                   README.md, docs/, examples/ as in the checkout,
#                                                     so that the documents' links lead somewhere
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

file(STRINGS ${PROJECT_SOURCE_DIR}/sdk/glim/GLIMTeam.h abi_line REGEX "^#define GLIM_TEAM_ABI_VERSION")
string(REGEX MATCH "[0-9]+" GLIM_TEAM_ABI_VERSION "${abi_line}")

install(TARGETS glim glim-tournament RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# glim-team-host is installed where it is made (host/CMakeLists.txt), beside them.
if(TARGET glim_window_module)
  install(TARGETS glim_window_module LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/glim)
endif()

install(TARGETS glim_team glim_lib EXPORT GLIMTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES sdk/glim/GLIMTeam.h sdk/glim/TeamKit.h sdk/glim/glim_services.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/glim)
# The Python kit, where glim-tournament finds it for a team program (share/glim/python beside bin/),
# and the Python example team.
install(FILES sdk/python/glim.py DESTINATION ${CMAKE_INSTALL_DATADIR}/glim/python)
install(FILES examples/python/pathfinders.py examples/python/test_pathfinders.py DESTINATION ${CMAKE_INSTALL_DATADIR}/glim/examples/python)
install(FILES interface/GLIMInterface.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/glim/interface)
install(FILES support/StandardLib.h support/Console.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/glim/support)

set(GLIM_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/GLIM)
install(EXPORT GLIMTargets NAMESPACE GLIM:: DESTINATION ${GLIM_CMAKE_DIR})
configure_package_config_file(cmake/GLIMConfig.cmake.in ${PROJECT_BINARY_DIR}/GLIMConfig.cmake
                              INSTALL_DESTINATION ${GLIM_CMAKE_DIR} PATH_VARS CMAKE_INSTALL_BINDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/GLIMConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/GLIMConfig.cmake ${PROJECT_BINARY_DIR}/GLIMConfigVersion.cmake
        DESTINATION ${GLIM_CMAKE_DIR})
configure_file(cmake/glim.pc.in ${PROJECT_BINARY_DIR}/glim.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/glim.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(DIRECTORY arenas/ DESTINATION ${CMAKE_INSTALL_DATADIR}/glim/arenas FILES_MATCHING PATTERN "*.txt")
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README links to these two sources.
install(FILES support/ExitStatus.h DESTINATION ${CMAKE_INSTALL_DOCDIR}/support)
install(FILES interface/GLIMInterface.h DESTINATION ${CMAKE_INSTALL_DOCDIR}/interface)
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "*.jsonl")
if(EXISTS ${PROJECT_SOURCE_DIR}/examples)
  install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()
