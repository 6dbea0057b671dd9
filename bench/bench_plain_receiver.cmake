# A plain program (no benchmark library): live_against_plain.py runs it in
# turn with the real program.
add_executable(bench_plain_receiver bench_plain_receiver.cpp)
target_link_libraries(bench_plain_receiver PRIVATE qv_core)
if(TARGET qv_case_sim)
  add_dependencies(bench_plain_receiver qv_case_sim)
endif()
