# CSS reftests: tools/reftest/reftest.py renders the reftests of the CSS 2.1,
# flexbox and backgrounds suites (../shared/data/csswg-tests) and their
# references with tavrel headless and compares the frames. The test fails on
# any failure not listed in tools/reftest/expected-failures.txt; the summary
# and side-by-side pictures of the failing tests go to <build>/reftest.
# The whole set of every suite: cmake --build <build> --target reftest-all
# (summary in <build>/reftest-all).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND IS_DIRECTORY ${TAVREL_DATA_DIR}/csswg-tests AND TARGET tavrel)
  set(REFTEST_SCRIPT ${CMAKE_SOURCE_DIR}/tools/reftest/reftest.py)
  # The render runs take minutes: the optimised build runs them, the
  # sanitizer build (slower by several times) leaves them out.
  if(TAVREL_TESTS AND NOT TAVREL_SANITIZE)
    add_test(NAME css_reftests
             COMMAND ${Python3_EXECUTABLE} ${REFTEST_SCRIPT} --binary $<TARGET_FILE:tavrel>
                     --data ${TAVREL_DATA_DIR} --out ${CMAKE_BINARY_DIR}/reftest --quiet)
    # The runner starts its own render processes (8 at a time).
    set_tests_properties(css_reftests PROPERTIES TIMEOUT 1800 PROCESSORS 8 LABELS reftest)
    add_test(NAME css_reftests_runner COMMAND ${Python3_EXECUTABLE}
                                              ${CMAKE_SOURCE_DIR}/tools/reftest/reftest_test.py)
  endif()
  add_custom_target(reftest-all
                    COMMAND ${Python3_EXECUTABLE} ${REFTEST_SCRIPT} --binary $<TARGET_FILE:tavrel>
                            --data ${TAVREL_DATA_DIR} --out ${CMAKE_BINARY_DIR}/reftest-all --all
                            --progress
                    DEPENDS tavrel USES_TERMINAL)
endif()
