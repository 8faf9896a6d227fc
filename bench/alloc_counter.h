// Heap allocations made by the benchmark process so far (counted by its operator new).
#pragma once

long bench_allocations();
