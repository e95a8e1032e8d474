# The fuzz harness: velmora-fuzz runs the command loop on arbitrary configuration text and protocol input.
# Configure a separate build with clang, for example:
#   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#         -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF
# fuzz/run.sh does this and runs the harness for a bounded time.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "The fuzz harness needs clang with libFuzzer: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

set(VELMORA_FUZZ_SANITIZERS address,undefined)

# The engine core once more, instrumented for coverage and the sanitizers; the release core stays untouched.
add_library(velmora_fuzz_core STATIC ${CORE_SOURCES})
target_include_directories(velmora_fuzz_core PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
# Released move lists and variation records go back to the heap, so that AddressSanitizer sees any use
# after release.
target_compile_definitions(velmora_fuzz_core PRIVATE VELMORA_NO_POOLS)
target_compile_options(velmora_fuzz_core PUBLIC
  -fsanitize=fuzzer-no-link,${VELMORA_FUZZ_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)

add_executable(velmora-fuzz ${CMAKE_SOURCE_DIR}/fuzz/fuzz_engine.cpp)
target_link_libraries(velmora-fuzz PRIVATE velmora_fuzz_core)
target_link_options(velmora-fuzz PRIVATE -fsanitize=fuzzer,${VELMORA_FUZZ_SANITIZERS})

# The key check compares every pair of keys at each initialisation; with comparison tracing it would take
# most of every session's time, and with the harness's fixed seed its outcome never varies.
set_source_files_properties(${CMAKE_SOURCE_DIR}/board/hashkeys.cpp PROPERTIES COMPILE_OPTIONS -fno-sanitize-coverage=trace-cmp)
