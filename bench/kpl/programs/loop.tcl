# tclsh loop.tcl: prints the microseconds that 5,000,000 turns of the loop take.
proc loop {} {
    set sum 0
    for {set i 1} {$i <= 5000000} {incr i} {
        if {$i > 10} { set sum [expr {$sum + 2}] }
    }
    return $sum
}
set took [lindex [time {set sum [loop]}] 0]
if {$sum != 2 * (5000000 - 10)} { exit 1 }
puts $took
