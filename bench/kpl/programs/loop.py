# python3 loop.py: prints the microseconds that 5,000,000 turns of the loop take.
import time


def loop():
    total = 0
    i = 1
    while i <= 5000000:
        if i > 10:
            total = total + 2
        i = i + 1
    return total


start = time.perf_counter()
total = loop()
took = time.perf_counter() - start
if total != 2 * (5000000 - 10):
    raise SystemExit(1)
print(round(took * 1e6))
