# The protocol core's channel code: belief propagation, ordered statistics, tone encoding.
skyloom_add_bench(bench_channel ${CMAKE_CURRENT_LIST_DIR}/bench_channel.cpp
  LIBS core skyloom_channel_signal)
