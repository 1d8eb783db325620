quelta_fuzzer(fuzz_xmile fuzz_xmile.cpp)
target_link_libraries(fuzz_xmile PRIVATE quelta_interchange)
quelta_fuzzer(fuzz_mdl fuzz_mdl.cpp)
target_link_libraries(fuzz_mdl PRIVATE quelta_interchange)
