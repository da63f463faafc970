# The waterfall's drawing: a full replot of the history, one line, flattening, intake.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
skyloom_add_bench(bench_waterfall ${CMAKE_CURRENT_LIST_DIR}/bench_waterfall.cpp LIBS waterfall)
