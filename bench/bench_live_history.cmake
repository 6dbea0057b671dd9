qv_add_bench(bench_live_history LIBS qv_views)
