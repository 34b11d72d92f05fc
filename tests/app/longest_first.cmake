# Read by ctest after app_tests' cases are listed (tests/app/CMakeLists.txt).
foreach(test IN LISTS app_tests_TESTS)
  if(test MATCHES "^Models/CrashSweepTest\\.")
    set_tests_properties("${test}" PROPERTIES COST 1000)
  endif()
endforeach()
