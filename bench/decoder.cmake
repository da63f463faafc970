skyloom_add_bench(bench_decoder ${CMAKE_CURRENT_LIST_DIR}/bench_decoder.cpp
  LIBS decoder core skyloom_velox_signal)
