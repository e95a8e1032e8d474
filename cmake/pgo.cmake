# Profile-guided optimisation of the engine and its tools (GCC).
#   VELMORA_PGO=generate  an instrumented build that writes its profiles into VELMORA_PGO_DIR;
#   VELMORA_PGO=use       the optimised build from the profiles in VELMORA_PGO_DIR;
#   VELMORA_PGO=OFF       (default) the plain build.
# `make` runs both steps (see the Makefile). The profile files are named after the object files relative
# to the build folder, so that the two build folders find each other's profiles. The test binary's own
# sources are never instrumented. A compiler without these options, or a missing profile, gives the plain
# build with a message.
set(VELMORA_PGO "OFF" CACHE STRING "Profile-guided optimisation: OFF, generate or use")
set(VELMORA_PGO_DIR "${CMAKE_BINARY_DIR}/pgo" CACHE PATH "Folder of the profile files")

set(velmora_pgo_targets velmora_core velmora velmora-perft velmora-bench)

# Adds the options to the compile and link steps of the engine's targets.
function(velmora_pgo_apply)
  foreach(target ${velmora_pgo_targets})
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE ${ARGN})
      target_link_options(${target} PRIVATE ${ARGN})
    endif()
  endforeach()
endfunction()

if(VELMORA_PGO STREQUAL "generate" OR VELMORA_PGO STREQUAL "use")
  set(velmora_pgo_ok ON)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 11)
    message(STATUS "Profile-guided optimisation needs GCC 11 or later: plain build")
    set(velmora_pgo_ok OFF)
  elseif(VELMORA_SANITIZE OR VELMORA_FUZZ OR NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    message(STATUS "Profile-guided optimisation is for the release build only: plain build")
    set(velmora_pgo_ok OFF)
  endif()
  set(velmora_pgo_prefix "-fprofile-prefix-path=${CMAKE_BINARY_DIR}")
  if(velmora_pgo_ok AND VELMORA_PGO STREQUAL "generate")
    # The instrumented build only needs to run the training: no link-time inlining, which saves time.
    foreach(target ${velmora_pgo_targets})
      if(TARGET ${target})
        set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION OFF)
      endif()
    endforeach()
    velmora_pgo_apply(-fprofile-generate=${VELMORA_PGO_DIR} ${velmora_pgo_prefix})
  elseif(velmora_pgo_ok)
    file(GLOB velmora_pgo_profiles "${VELMORA_PGO_DIR}/*.gcda")
    if(velmora_pgo_profiles)
      # Code the training did not run (the protocol front ends) is optimised as in the plain build, and so
      # is a routine changed since the training (a build of this folder without `make`).
      velmora_pgo_apply(-fprofile-use=${VELMORA_PGO_DIR} ${velmora_pgo_prefix} -fprofile-partial-training
                        -Wno-missing-profile -Wno-coverage-mismatch)
      message(STATUS "Profile-guided optimisation from ${VELMORA_PGO_DIR}")
    else()
      message(STATUS "No profiles in ${VELMORA_PGO_DIR}: plain build")
    endif()
  endif()
endif()
