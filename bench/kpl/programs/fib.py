# python3 fib.py: prints the microseconds that fib 25 takes.
import time


def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)


start = time.perf_counter()
result = fib(25)
took = time.perf_counter() - start
if result != 75025:
    raise SystemExit(1)
print(round(took * 1e6))
