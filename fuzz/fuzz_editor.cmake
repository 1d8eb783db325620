quelta_fuzzer(fuzz_rtf fuzz_rtf.cpp)
target_link_libraries(fuzz_rtf PRIVATE quelta_editor_core)
