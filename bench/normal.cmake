find_package(Threads REQUIRED)

# Sensitivity, fading, SNR accuracy, false decodes and deep decoding cost on synthesised
# signals (run by hand, takes minutes to hours).
skyloom_add_bench(bench_sensitivity ${CMAKE_CURRENT_LIST_DIR}/bench_sensitivity.cpp
  LIBS decoder core skyloom_velox_signal skyloom_watterson_channel Threads::Threads)
# Decode times and peak memory of whole windows.
skyloom_add_bench(bench_decode_speed ${CMAKE_CURRENT_LIST_DIR}/bench_decode_speed.cpp
  LIBS decoder core skyloom_velox_signal)
