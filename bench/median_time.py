# SPDX-License-Identifier: MIT
"""The timing the Python peer scripts share."""

import statistics
import time


def median_ms(job, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        job()
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1000
