# The processor the build is for: VELMORA_ARCH=native (make ARCH=native) builds for this machine's
# instruction set; empty (the default) gives a binary that runs on any x86-64.
set(VELMORA_ARCH "" CACHE STRING "Value of -march for the build, e.g. native; empty for a portable build")
if(VELMORA_ARCH)
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag("-march=${VELMORA_ARCH}" velmora_arch_ok_${VELMORA_ARCH})
  if(NOT velmora_arch_ok_${VELMORA_ARCH})
    message(FATAL_ERROR "The compiler does not accept -march=${VELMORA_ARCH}")
  endif()
  add_compile_options("-march=${VELMORA_ARCH}")
endif()
# A build for a given processor reads the slider tables by PEXT where that processor has BMI2 (board/bitboards.h):
# on an AMD EPYC (Zen 4) it counts perft leaves about 1.15 times as fast as the multiplication. Processors
# whose PEXT is slow microcode (AMD before Zen 3) are better served by the portable build.
if(VELMORA_ARCH)
  add_compile_definitions(VELMORA_PEXT)
endif()
