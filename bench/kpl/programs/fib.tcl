# tclsh fib.tcl [N]: prints the microseconds that fib N (25 by default) takes.
proc fib {n} {
    if {$n < 2} { return $n }
    return [expr {[fib [expr {$n - 1}]] + [fib [expr {$n - 2}]]}]
}
set n [expr {$argc > 0 ? [lindex $argv 0] : 25}]
set took [lindex [time {set result [fib $n]}] 0]
if {$n == 25 && $result != 75025} { exit 1 }
puts $took
